package basis.awt.windows;

import java.awt.Dimension;
import java.awt.Label;
import java.awt.peer.LabelPeer;

/* The peer of a Label: a window of the toolkit's label class that draws
 * the text in the label's alignment. */
public class WLabelPeer extends WComponentPeer implements LabelPeer {
    public WLabelPeer(Label target) {
        super(target);
        setText(target.getText());
        setAlignment(target.getAlignment());
    }

    protected native void create(WComponentPeer parent);

    public Dimension minimumSize() {
        return textBox(((Label) target).getText(), 4, 3);
    }

    public native void setText(String label);

    public native void setAlignment(int alignment);
}
