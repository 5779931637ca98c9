package basis.awt.windows;

import java.awt.TextComponent;
import java.awt.peer.TextComponentPeer;

/* What the text peers share: an EDIT control holding the text.  Typed
 * characters go to Java first and reach the control only when no
 * component consumed them. */
public abstract class WTextComponentPeer extends WComponentPeer implements TextComponentPeer {
    WTextComponentPeer(TextComponent target) {
        super(target);
    }

    public void setEditable(boolean editable) {
        widget_setEditable(editable);
    }

    native void widget_setEditable(boolean editable);

    public native void select(int selStart, int selEnd);

    public native int getSelectionStart();

    public native int getSelectionEnd();

    public native void setText(String text);

    public native String getText();
}
