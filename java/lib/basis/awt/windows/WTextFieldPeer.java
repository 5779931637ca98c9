package basis.awt.windows;

import java.awt.Event;
import java.awt.TextField;
import java.awt.peer.TextFieldPeer;

/* The peer of a TextField: a single-line EDIT control whose Enter posts
 * the field's action with its text. */
public class WTextFieldPeer extends WTextComponentPeer implements TextFieldPeer {
    public WTextFieldPeer(TextField target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);

    public native void setEchoCharacter(char c);

    public void handleAction(long when, int data) {
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, ((TextField) target).getText()));
    }
}
