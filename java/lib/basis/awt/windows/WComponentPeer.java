package basis.awt.windows;

import java.awt.Color;
import java.awt.Component;
import java.awt.Container;
import java.awt.Dimension;
import java.awt.Event;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.peer.ComponentPeer;
import basis.awt.ObjectPeer;
import basis.awt.image.OffScreenImage;

/*
 * The toolkit's half of a component: a native peer (pData, its address,
 * 0 when none) that owns the window, turns its messages into calls of the
 * handlers below, and passes back the messages Java did not consume.  The
 * natives read fields by position (the toolkit checks the offsets when it
 * starts): the applet peer (ObjectPeer's), the target at byte 20 and pData
 * at byte 24.  Every native does nothing once pData is 0.
 *
 * Each handler makes the Event of its kind, ties the native record to it
 * (setData) and posts it to the target; an event no component consumed
 * comes back through handleEvent, which replays the record's message.
 */
public abstract class WComponentPeer extends ObjectPeer implements ComponentPeer {
    WToolkit toolkit;           // the toolkit that made the peer
    WComponentPeer parentPeer;  // the peer whose window holds this one's
    boolean disposed;
    int posted;                 // events handed to the target
    Component target;
    int pData;

    protected WComponentPeer(Component target) {
        this.target = target;
        toolkit = (WToolkit) target.getToolkit();
        Container parent = target.getParent();
        Object up = parent != null ? parent.getPeer() : null;
        parentPeer = up instanceof WComponentPeer ? (WComponentPeer) up : null;
        create(parentPeer);
    }

    /* Makes the native peer and its window inside the parent's. */
    protected abstract void create(WComponentPeer parent);

    public Component getTarget() { return target; }

    public native void show();

    public native void hide();

    public native void enable();

    public native void disable();

    public native void reshape(int x, int y, int width, int height);

    /* A null colour or font changes nothing. */
    public native void setForeground(Color c);

    public native void setBackground(Color c);

    public native void setFont(Font f);

    public native void requestFocus();

    public native void nextFocus();

    public native boolean handleEvent(Event e);

    /* The thickness of the system's scroll bars. */
    static final int SCROLL_BAR = 16;

    /* A control's own size: what it shows in the target's font with
     * room around it.  A component that shows nothing of its own (a
     * canvas, a container without a layout) keeps the size it has. */
    public Dimension preferredSize() {
        return minimumSize();
    }

    public Dimension minimumSize() {
        return target.size();
    }

    /* The metrics of the target's font (null without one). */
    FontMetrics metrics() {
        Font f = target.getFont();
        return f != null ? toolkit.getFontMetrics(f) : null;
    }

    /* A line of text in the target's font with the margins around it;
     * the target's size without a font. */
    Dimension textBox(String text, int marginX, int marginY) {
        FontMetrics fm = metrics();
        if (fm == null) return target.size();
        return new Dimension(fm.stringWidth(text) + 2 * marginX, fm.getHeight() + 2 * marginY);
    }

    public void repaint(long tm, int x, int y, int width, int height) {
        widget_repaint(x, y, width, height);
    }

    /* A second call does nothing. */
    public synchronized void dispose() {
        if (disposed) return;
        disposed = true;
        dispose0();
    }

    public int postedEvents() { return posted; }

    native void dispose0();

    native void widget_repaint(int x, int y, int width, int height);

    /* Stores data into the object's first field (an Event's record
     * address); the object, or null for a null object. */
    native Object setData(int data, Object object);

    /* A context over the window with the target's colour (black when it
     * has none) and font. */
    public Graphics getGraphics() {
        WGraphics g = new WGraphics(this);
        Color fg = target.getForeground();
        g.setColor(fg != null ? fg : Color.black);
        Font f = target.getFont();
        if (f != null) g.setFont(f);
        return g;
    }

    public Image createImage(int width, int height) {
        return new OffScreenImage(target, width, height);
    }

    /* An exposed part of the window: the target paints it. */
    public void handleExpose(long when, int data, int x, int y, int width, int height) {
        paintArea(false, x, y, width, height);
    }

    /* A repaint the program asked for: the target updates the area. */
    public void handleRepaint(long when, int data, int x, int y, int width, int height) {
        paintArea(true, x, y, width, height);
    }

    private void paintArea(boolean update, int x, int y, int width, int height) {
        Graphics g = getGraphics();
        try {
            g.clipRect(x, y, width, height);
            if (update) target.update(g);
            else target.paint(g);
        } finally {
            g.dispose();
        }
    }

    public void handleResize(long when, int data, int width, int height, int unused1, int unused2) {
        target.invalidate();
    }

    public void handleMouseDown(long when, int data, int x, int y, int clickCount, int modifiers) {
        Event e = new Event(target, when, Event.MOUSE_DOWN, x, y, 0, modifiers);
        e.clickCount = clickCount;
        post(data, e);
    }

    public void handleMouseUp(long when, int data, int x, int y, int clickCount, int modifiers) {
        Event e = new Event(target, when, Event.MOUSE_UP, x, y, 0, modifiers);
        e.clickCount = clickCount;
        post(data, e);
    }

    public void handleMouseMoved(long when, int data, int x, int y, int modifiers) {
        post(data, new Event(target, when, Event.MOUSE_MOVE, x, y, 0, modifiers));
    }

    public void handleMouseDrag(long when, int data, int x, int y, int modifiers) {
        post(data, new Event(target, when, Event.MOUSE_DRAG, x, y, 0, modifiers));
    }

    public void handleMouseEnter(long when, int data, int x, int y) {
        post(data, new Event(target, when, Event.MOUSE_ENTER, x, y, 0, 0));
    }

    public void handleMouseExit(long when, int data, int x, int y) {
        post(data, new Event(target, when, Event.MOUSE_EXIT, x, y, 0, 0));
    }

    public void handleKeyPress(long when, int data, int x, int y, int key, int modifiers) {
        post(data, new Event(target, when, Event.KEY_PRESS, x, y, key, modifiers));
    }

    public void handleKeyRelease(long when, int data, int x, int y, int key, int modifiers) {
        post(data, new Event(target, when, Event.KEY_RELEASE, x, y, key, modifiers));
    }

    public void handleActionKey(long when, int data, int x, int y, int key, int modifiers) {
        post(data, new Event(target, when, Event.KEY_ACTION, x, y, key, modifiers));
    }

    public void handleActionKeyRelease(long when, int data, int x, int y, int key, int modifiers) {
        post(data, new Event(target, when, Event.KEY_ACTION_RELEASE, x, y, key, modifiers));
    }

    public void handleGotFocus(long when, int data, int a1, int a2, int a3, int a4) {
        post(data, new Event(target, when, Event.GOT_FOCUS, 0, 0, 0, 0));
    }

    public void handleLostFocus(long when, int data, int a1, int a2, int a3, int a4) {
        post(data, new Event(target, when, Event.LOST_FOCUS, 0, 0, 0, 0));
    }

    public void handleQuit(long when) {
        post(0, new Event(target, when, Event.WINDOW_DESTROY, 0, 0, 0, 0));
    }

    /* The event, tied to its native record, goes to the target. */
    /* An event of a window that went since it was posted (setData answers
     * null) is dropped. */
    void post(int data, Event e) {
        Event event = (Event) setData(data, e);
        if (event == null) return;
        posted++;
        target.postEvent(event);
    }
}
