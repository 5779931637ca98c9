package java.awt.peer;

/* A dialog's title and border; a modal dialog's showing and hiding. */
public interface DialogPeer extends WindowPeer {
    void setTitle(String title);

    void setResizable(boolean resizable);
}
