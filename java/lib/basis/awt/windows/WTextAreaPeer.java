package basis.awt.windows;

import java.awt.TextArea;
import java.awt.peer.TextAreaPeer;

/* The peer of a TextArea: a multi-line EDIT control; Enter is a line
 * break like any other character. */
public class WTextAreaPeer extends WTextComponentPeer implements TextAreaPeer {
    public WTextAreaPeer(TextArea target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);

    public native void insertText(String text, int position);

    public native void replaceText(String text, int start, int end);
}
