package java.awt;

import java.awt.peer.FramePeer;

/*
 * A top-level window with a title, a sizing border, a cursor and a menu
 * bar.  The cursor is one of the numbers below; the toolkit shows the
 * arrow for any other.  The menu bar gets its peer after the frame (and
 * before the children, whose places count from the frame's outer corner
 * as the menu bar's height is known) and gives it back before the frame
 * does; a menu bar that comes or goes later moves the frame's client area,
 * so the children's peers are put back where the children say.
 */
public class Frame extends Window implements MenuContainer {
    public static final int DEFAULT_CURSOR = 0;
    public static final int CROSSHAIR_CURSOR = 1;
    public static final int TEXT_CURSOR = 2;
    public static final int WAIT_CURSOR = 3;
    public static final int SW_RESIZE_CURSOR = 4;
    public static final int SE_RESIZE_CURSOR = 5;
    public static final int NW_RESIZE_CURSOR = 6;
    public static final int NE_RESIZE_CURSOR = 7;
    public static final int N_RESIZE_CURSOR = 8;
    public static final int S_RESIZE_CURSOR = 9;
    public static final int W_RESIZE_CURSOR = 10;
    public static final int E_RESIZE_CURSOR = 11;
    public static final int HAND_CURSOR = 12;
    public static final int MOVE_CURSOR = 13;

    String title = "";
    boolean resizable = true;
    int cursorType;
    MenuBar menuBar;

    public Frame() {}

    public Frame(String title) {
        this.title = title != null ? title : "";
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createFrame(this));
        if (menuBar != null && menuBar.getPeer() == null) attachMenuBar();
        super.addNotify();
    }

    public synchronized void removeNotify() {
        if (menuBar != null && peer != null) detachMenuBar();
        super.removeNotify();
    }

    public MenuBar getMenuBar() { return menuBar; }

    public synchronized void setMenuBar(MenuBar mb) {
        if (menuBar == mb) return;
        if (mb != null && mb.parent != null) mb.parent.remove(mb);
        if (menuBar != null) remove(menuBar);
        menuBar = mb;
        if (mb == null) return;
        mb.parent = this;
        if (peer != null) attachMenuBar();
    }

    /* Takes the menu bar away (nothing for another menu component). */
    public synchronized void remove(MenuComponent m) {
        if (m == null || m != menuBar) return;
        if (peer != null) detachMenuBar();
        menuBar.parent = null;
        menuBar = null;
    }

    private void attachMenuBar() {
        menuBar.addNotify();
        ((FramePeer) peer).setMenuBar(menuBar.getPeer());
        bordersChanged();
    }

    private void detachMenuBar() {
        ((FramePeer) peer).setMenuBar(null);
        menuBar.removeNotify();
        bordersChanged();
    }

    private void bordersChanged() {
        placeChildPeers();
        invalidate();
    }

    /* The frame's own state goes to a new peer after the component's. */
    void attachPeer(java.awt.peer.ComponentPeer p) {
        super.attachPeer(p);
        FramePeer frame = (FramePeer) p;
        if (frame == null) return;
        frame.setTitle(title);
        if (!resizable) frame.setResizable(false);
        if (cursorType != DEFAULT_CURSOR) frame.setCursor(cursorType);
    }

    public String getTitle() { return title; }

    public void setTitle(String title) {
        this.title = title != null ? title : "";
        if (peer != null) ((FramePeer) peer).setTitle(this.title);
    }

    public boolean isResizable() { return resizable; }

    public void setResizable(boolean resizable) {
        this.resizable = resizable;
        if (peer != null) ((FramePeer) peer).setResizable(resizable);
    }

    public int getCursorType() { return cursorType; }

    public void setCursor(int cursorType) {
        this.cursorType = cursorType;
        if (peer != null) ((FramePeer) peer).setCursor(cursorType);
    }
}
