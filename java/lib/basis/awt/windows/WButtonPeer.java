package basis.awt.windows;

import java.awt.Dimension;
import java.awt.Button;
import java.awt.Event;
import java.awt.peer.ButtonPeer;

/* The peer of a Button: a BUTTON push button whose click posts the
 * button's action with its label. */
public class WButtonPeer extends WComponentPeer implements ButtonPeer {
    public WButtonPeer(Button target) {
        super(target);
        setLabel(target.getLabel());
    }

    protected native void create(WComponentPeer parent);

    /* The label with room for the frame, the raised edge and a margin. */
    public Dimension minimumSize() {
        return textBox(((Button) target).getLabel(), 8, 5);
    }

    public native void setLabel(String label);

    public void handleAction(long when, int data) {
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, ((Button) target).getLabel()));
    }
}
