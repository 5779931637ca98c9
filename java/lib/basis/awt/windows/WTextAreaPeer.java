package basis.awt.windows;

import java.awt.FontMetrics;
import java.awt.Dimension;
import java.awt.TextArea;
import java.awt.peer.TextAreaPeer;

/* The peer of a TextArea: a multi-line EDIT control; Enter is a line
 * break like any other character. */
public class WTextAreaPeer extends WTextComponentPeer implements TextAreaPeer {
    public WTextAreaPeer(TextArea target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);

    /* Its rows and columns (10 by 60 when unset) inside the border and
     * the two scroll bars. */
    public Dimension minimumSize() {
        TextArea area = (TextArea) target;
        FontMetrics fm = metrics();
        if (fm == null) return target.size();
        int rows = area.getRows() > 0 ? area.getRows() : 10;
        int columns = area.getColumns() > 0 ? area.getColumns() : 60;
        return new Dimension(columns * fm.charWidth('0') + SCROLL_BAR + 4, rows * fm.getHeight() + SCROLL_BAR + 4);
    }

    public native void insertText(String text, int position);

    public native void replaceText(String text, int start, int end);
}
