package java.awt;

import java.awt.peer.TextComponentPeer;

/*
 * Editable text with a selection.  While it has a peer the text and the
 * selection live in the peer's control; without one they are kept here
 * and handed to the next peer.  Positions count characters, a line break
 * as one.
 */
public class TextComponent extends Component {
    String text;
    boolean editable = true;
    int selectionStart;
    int selectionEnd;

    TextComponent(String text) {
        this.text = text != null ? text : "";
    }

    /* The peer takes what was kept. */
    void attachTextPeer(TextComponentPeer p) {
        attachPeer(p);
        if (p == null) return;
        p.setText(text);
        p.setEditable(editable);
        p.select(selectionStart, selectionEnd);
    }

    public synchronized void removeNotify() {
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) {
            text = p.getText();
            selectionStart = p.getSelectionStart();
            selectionEnd = p.getSelectionEnd();
        }
        super.removeNotify();
    }

    public synchronized void setText(String t) {
        text = t != null ? t : "";
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) p.setText(text);
    }

    public synchronized String getText() {
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) {
            String now = p.getText();
            if (now != null) text = now;
        }
        return text;
    }

    public synchronized String getSelectedText() {
        String all = getText();
        int start = Math.max(0, Math.min(getSelectionStart(), all.length()));
        int end = Math.max(start, Math.min(getSelectionEnd(), all.length()));
        return all.substring(start, end);
    }

    public boolean isEditable() { return editable; }

    public synchronized void setEditable(boolean b) {
        editable = b;
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) p.setEditable(b);
    }

    public synchronized int getSelectionStart() {
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) selectionStart = p.getSelectionStart();
        return selectionStart;
    }

    public synchronized int getSelectionEnd() {
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) selectionEnd = p.getSelectionEnd();
        return selectionEnd;
    }

    public synchronized void select(int selStart, int selEnd) {
        selectionStart = selStart;
        selectionEnd = selEnd;
        TextComponentPeer p = (TextComponentPeer) peer;
        if (p != null) p.select(selStart, selEnd);
    }

    public void selectAll() {
        select(0, getText().length());
    }
}
