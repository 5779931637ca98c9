package java.awt;

import java.awt.peer.DialogPeer;

/*
 * A top-level window with a title that belongs to a frame.  A modal
 * dialog disables the program's other windows while it shows; its show
 * returns only once it is hidden again, and the toolkit's events keep
 * being handled meanwhile.
 */
public class Dialog extends Window {
    String title = "";
    boolean modal;
    boolean resizable = true;

    public Dialog(Frame parent, boolean modal) {
        super(parent);
        this.modal = modal;
    }

    public Dialog(Frame parent, String title, boolean modal) {
        this(parent, modal);
        this.title = title != null ? title : "";
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createDialog(this));
        super.addNotify();
    }

    void attachPeer(java.awt.peer.ComponentPeer p) {
        super.attachPeer(p);
        DialogPeer dialog = (DialogPeer) p;
        if (dialog == null) return;
        dialog.setTitle(title);
        if (!resizable) dialog.setResizable(false);
    }

    public boolean isModal() { return modal; }

    public String getTitle() { return title; }

    public void setTitle(String title) {
        this.title = title != null ? title : "";
        if (peer != null) ((DialogPeer) peer).setTitle(this.title);
    }

    public boolean isResizable() { return resizable; }

    public void setResizable(boolean resizable) {
        this.resizable = resizable;
        if (peer != null) ((DialogPeer) peer).setResizable(resizable);
    }
}
