package java.awt;

import java.awt.peer.TextAreaPeer;

/* Lines of editable text, each ended by a line feed. */
public class TextArea extends TextComponent {
    int rows;
    int columns;

    public TextArea() {
        this("", 0, 0);
    }

    public TextArea(int rows, int columns) {
        this("", rows, columns);
    }

    public TextArea(String text) {
        this(text, 0, 0);
    }

    public TextArea(String text, int rows, int columns) {
        super(text);
        this.rows = rows;
        this.columns = columns;
    }

    public void addNotify() {
        if (peer == null) attachTextPeer(getToolkit().createTextArea(this));
        super.addNotify();
    }

    public int getRows() { return rows; }

    public int getColumns() { return columns; }

    /* At a position counted in characters, a line break as one. */
    public synchronized void insertText(String str, int pos) {
        TextAreaPeer p = (TextAreaPeer) peer;
        if (p != null) {
            p.insertText(str, pos);
            return;
        }
        text = text.substring(0, pos).concat(str).concat(text.substring(pos));
    }

    public void appendText(String str) {
        insertText(str, getText().length());
    }

    public synchronized void replaceText(String str, int start, int end) {
        TextAreaPeer p = (TextAreaPeer) peer;
        if (p != null) {
            p.replaceText(str, start, end);
            return;
        }
        text = text.substring(0, start).concat(str).concat(text.substring(end));
    }
}
