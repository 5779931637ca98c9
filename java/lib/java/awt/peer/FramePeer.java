package java.awt.peer;

/* A frame's title, menu bar, border and cursor. */
public interface FramePeer extends WindowPeer {
    void setTitle(String title);

    void setResizable(boolean resizable);

    void setCursor(int cursorType);

    /* The menu bar's peer, or null for none. */
    void setMenuBar(Object menuBarPeer);
}
