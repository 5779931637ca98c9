package java.awt;

import java.awt.peer.LabelPeer;

/* One line of text that the user cannot change, drawn at the left, in
 * the centre or at the right of the label's area. */
public class Label extends Component {
    public static final int LEFT = 0;
    public static final int CENTER = 1;
    public static final int RIGHT = 2;

    String text;
    int alignment;

    public Label() {
        this("", LEFT);
    }

    public Label(String text) {
        this(text, LEFT);
    }

    public Label(String text, int alignment) {
        this.text = text != null ? text : "";
        setAlignment(alignment);
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createLabel(this));
        super.addNotify();
    }

    public int getAlignment() { return alignment; }

    public synchronized void setAlignment(int alignment) {
        if (alignment != LEFT && alignment != CENTER && alignment != RIGHT)
            throw new IllegalArgumentException("improper alignment: ".concat(Integer.toString(alignment)));
        this.alignment = alignment;
        LabelPeer p = (LabelPeer) peer;
        if (p != null) p.setAlignment(alignment);
    }

    public String getText() { return text; }

    public synchronized void setText(String text) {
        this.text = text != null ? text : "";
        LabelPeer p = (LabelPeer) peer;
        if (p != null) p.setText(this.text);
    }
}
