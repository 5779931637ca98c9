package basis.awt.windows;

import java.awt.FontMetrics;
import java.awt.Dimension;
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

    /* Its columns of digit widths, or its text, inside the border. */
    public Dimension minimumSize() {
        TextField field = (TextField) target;
        FontMetrics fm = metrics();
        if (fm == null) return target.size();
        int columns = field.getColumns();
        int width = columns > 0 ? columns * fm.charWidth('0') : fm.stringWidth(field.getText());
        return new Dimension(width + 8, fm.getHeight() + 8);
    }

    public native void setEchoCharacter(char c);

    public void handleAction(long when, int data) {
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, ((TextField) target).getText()));
    }
}
