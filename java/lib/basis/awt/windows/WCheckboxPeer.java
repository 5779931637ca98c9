package basis.awt.windows;

import java.awt.Dimension;
import java.awt.Checkbox;
import java.awt.CheckboxGroup;
import java.awt.Event;
import java.awt.peer.CheckboxPeer;

/* The peer of a Checkbox: a BUTTON check box, or a radio button when the
 * checkbox was in a group as the peer was made.  A click reports the
 * state it asks for; the checkbox takes it and the action is posted. */
public class WCheckboxPeer extends WComponentPeer implements CheckboxPeer {
    /* The check box's side, and where the label starts. */
    static final int BOX = 13;
    static final int BOX_AND_GAP = 18;

    public WCheckboxPeer(Checkbox target) {
        super(target);
        setLabel(target.getLabel());
        setState(target.getState());
    }

    protected native void create(WComponentPeer parent);

    /* The box, the gap after it and the label, as high as the taller. */
    public Dimension minimumSize() {
        Dimension d = textBox(((Checkbox) target).getLabel(), 0, 3);
        if (metrics() == null) return d;
        return new Dimension(d.width + BOX_AND_GAP + 2, Math.max(d.height, BOX + 6));
    }

    public native void setLabel(String label);

    public native void setState(boolean state);

    public native void setCheckboxGroup(CheckboxGroup group);

    public void handleAction(long when, int data, boolean state) {
        Checkbox box = (Checkbox) target;
        box.setState(state);
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, new Boolean(state)));
    }
}
