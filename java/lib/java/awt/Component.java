package java.awt;

import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import java.awt.peer.ComponentPeer;

/*
 * Something on the screen with a position, a size and colours, inside a
 * container.  It gets its toolkit half (its peer) when its container has
 * one (addNotify) and loses it with removeNotify.  The toolkit's natives
 * read and write fields by position (the toolkit checks the offsets when
 * it starts): x, y, width, height, and the background colour.
 *
 * The toolkit paints a component through paint (an exposed part) and
 * update (a repaint asked for), each with a context clipped to the area.
 * As an image observer a component repaints when more of an image it
 * drew has come.
 *
 * Events reach a component through postEvent: its handleEvent first, then
 * its container's; an event nobody consumed goes back to the peer, which
 * passes the native message it came from on to the window.
 */
public abstract class Component implements ImageObserver {
    ComponentPeer peer;
    Container parent;
    int x;
    int y;
    int width;
    int height;
    Color foreground;
    Color background;
    Font font;
    boolean visible = true;
    boolean enabled = true;
    boolean valid;

    protected Component() {}

    public Container getParent() { return parent; }

    public ComponentPeer getPeer() { return peer; }

    public Toolkit getToolkit() { return Toolkit.getDefaultToolkit(); }

    public boolean isValid() { return valid; }

    public boolean isVisible() { return visible; }

    public boolean isShowing() {
        return visible && peer != null && (parent == null || parent.isShowing());
    }

    public boolean isEnabled() { return enabled; }

    public Rectangle bounds() { return new Rectangle(x, y, width, height); }

    public Rectangle getBounds() { return bounds(); }

    public Point location() { return new Point(x, y); }

    public Point getLocation() { return location(); }

    public Dimension size() { return new Dimension(width, height); }

    public Dimension getSize() { return size(); }

    /* The size the peer would like: a button's from its label and font;
     * the minimum size without a peer. */
    public Dimension preferredSize() {
        ComponentPeer p = peer;
        return p != null ? p.preferredSize() : minimumSize();
    }

    public Dimension getPreferredSize() { return preferredSize(); }

    /* The smallest size the peer can show; the size itself without a
     * peer. */
    public Dimension minimumSize() {
        ComponentPeer p = peer;
        return p != null ? p.minimumSize() : size();
    }

    public Dimension getMinimumSize() { return minimumSize(); }

    public void show() {
        if (visible) return;
        visible = true;
        if (peer != null) peer.show();
    }

    public void show(boolean cond) {
        if (cond) show();
        else hide();
    }

    public void setVisible(boolean b) { show(b); }

    public void hide() {
        if (!visible) return;
        visible = false;
        if (peer != null) peer.hide();
    }

    public void enable() {
        if (enabled) return;
        enabled = true;
        if (peer != null) peer.enable();
    }

    public void enable(boolean cond) {
        if (cond) enable();
        else disable();
    }

    public void disable() {
        if (!enabled) return;
        enabled = false;
        if (peer != null) peer.disable();
    }

    /* The colour set here, else the container's. */
    public Color getForeground() {
        return foreground != null || parent == null ? foreground : parent.getForeground();
    }

    public void setForeground(Color c) {
        foreground = c;
        if (peer != null && c != null) peer.setForeground(c);
    }

    public Color getBackground() {
        return background != null || parent == null ? background : parent.getBackground();
    }

    public void setBackground(Color c) {
        background = c;
        if (peer != null && c != null) peer.setBackground(c);
    }

    /* The font set here, else the container's (a window without one has
     * the toolkit's default). */
    public Font getFont() {
        return font != null || parent == null ? font : parent.getFont();
    }

    public FontMetrics getFontMetrics(Font font) {
        return getToolkit().getFontMetrics(font);
    }

    public void setFont(Font f) {
        font = f;
        if (peer != null && f != null) peer.setFont(f);
    }

    public void move(int x, int y) { reshape(x, y, width, height); }

    public void setLocation(int x, int y) { move(x, y); }

    public void setLocation(Point p) { move(p.x, p.y); }

    public void resize(int width, int height) { reshape(x, y, width, height); }

    public void resize(Dimension d) { resize(d.width, d.height); }

    public void setSize(int width, int height) { resize(width, height); }

    public void setSize(Dimension d) { resize(d.width, d.height); }

    public void setBounds(int x, int y, int width, int height) { reshape(x, y, width, height); }

    public void setBounds(Rectangle r) { reshape(r.x, r.y, r.width, r.height); }

    public void reshape(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
        invalidate();
        if (peer != null) peer.reshape(x, y, width, height);
    }

    /* Places what the component holds (a container's layout); nothing
     * for others.  doLayout is the same under its newer name. */
    public void layout() {}

    public void doLayout() { layout(); }

    public void validate() { valid = true; }

    public void invalidate() {
        valid = false;
        if (parent != null && parent.valid) parent.invalidate();
    }

    public void repaint() { repaint(0L, 0, 0, width, height); }

    public void repaint(int x, int y, int width, int height) { repaint(0L, x, y, width, height); }

    public void repaint(long tm, int x, int y, int width, int height) {
        if (peer != null && isShowing()) peer.repaint(tm, x, y, width, height);
    }

    /* A context drawing into the component with its colour and font (null
     * without a peer). */
    public Graphics getGraphics() {
        ComponentPeer p = peer;
        return p != null ? p.getGraphics() : null;
    }

    public void paint(Graphics g) {}

    /* Clears the area to the background, then paints. */
    public void update(Graphics g) {
        g.clearRect(0, 0, width, height);
        paint(g);
    }

    public void paintAll(Graphics g) {
        if (isShowing()) paint(g);
    }

    public Image createImage(ImageProducer producer) {
        return getToolkit().createImage(producer);
    }

    /* An offscreen image to draw into (null without a peer). */
    public Image createImage(int width, int height) {
        ComponentPeer p = peer;
        return p != null ? p.createImage(width, height) : null;
    }

    public boolean prepareImage(Image image, ImageObserver observer) {
        return prepareImage(image, -1, -1, observer);
    }

    public boolean prepareImage(Image image, int width, int height, ImageObserver observer) {
        return getToolkit().prepareImage(image, width, height, observer);
    }

    public int checkImage(Image image, ImageObserver observer) {
        return checkImage(image, -1, -1, observer);
    }

    public int checkImage(Image image, int width, int height, ImageObserver observer) {
        return getToolkit().checkImage(image, width, height, observer);
    }

    /* Repaints when new pixels or a whole image came; false once the
     * image is complete or broken. */
    public boolean imageUpdate(Image img, int flags, int x, int y, int w, int h) {
        if ((flags & (SOMEBITS | FRAMEBITS | ALLBITS)) != 0) repaint();
        return (flags & (ALLBITS | ABORT | ERROR)) == 0;
    }

    public boolean inside(int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height;
    }

    public void requestFocus() {
        if (peer != null) peer.requestFocus();
    }

    public void nextFocus() {
        if (peer != null) peer.nextFocus();
    }

    /* Makes the peer (the subclass's own kind) and hands it the state. */
    public void addNotify() {
        valid = false;
    }

    /* Gives the peer back. */
    public void removeNotify() {
        ComponentPeer p = peer;
        if (p != null) {
            peer = null;
            p.dispose();
        }
    }

    /* Called by a subclass's addNotify with the peer its toolkit made. */
    void attachPeer(ComponentPeer p) {
        peer = p;
        if (p == null) return;
        Color fg = getForeground(), bg = getBackground();
        Font f = getFont();
        if (fg != null) p.setForeground(fg);
        if (bg != null) p.setBackground(bg);
        if (f != null) p.setFont(f);
        if (!enabled) p.disable();
        if (visible) p.show();
        else p.hide();
        invalidate();
    }

    /* The component's handleEvent, then its container's; an event that no
     * one consumed goes back to the peer.  True when one consumed it. */
    public boolean postEvent(Event e) {
        if (handleEvent(e)) return true;
        Container up = parent;
        if (up != null) {
            e.translate(x, y);
            if (up.postEvent(e)) return true;
            e.translate(-x, -y);
        }
        ComponentPeer p = peer;
        if (p != null) p.handleEvent(e);
        return false;
    }

    /* Calls the handler of the event's id; false when none consumed it. */
    public boolean handleEvent(Event e) {
        switch (e.id) {
        case Event.MOUSE_ENTER:
            return mouseEnter(e, e.x, e.y);
        case Event.MOUSE_EXIT:
            return mouseExit(e, e.x, e.y);
        case Event.MOUSE_MOVE:
            return mouseMove(e, e.x, e.y);
        case Event.MOUSE_DOWN:
            return mouseDown(e, e.x, e.y);
        case Event.MOUSE_DRAG:
            return mouseDrag(e, e.x, e.y);
        case Event.MOUSE_UP:
            return mouseUp(e, e.x, e.y);
        case Event.KEY_PRESS:
        case Event.KEY_ACTION:
            return keyDown(e, e.key);
        case Event.KEY_RELEASE:
        case Event.KEY_ACTION_RELEASE:
            return keyUp(e, e.key);
        case Event.GOT_FOCUS:
            return gotFocus(e, e.arg);
        case Event.LOST_FOCUS:
            return lostFocus(e, e.arg);
        case Event.ACTION_EVENT:
            return action(e, e.arg);
        default:
            return false;
        }
    }

    public boolean mouseDown(Event e, int x, int y) { return false; }

    public boolean mouseDrag(Event e, int x, int y) { return false; }

    public boolean mouseUp(Event e, int x, int y) { return false; }

    public boolean mouseMove(Event e, int x, int y) { return false; }

    public boolean mouseEnter(Event e, int x, int y) { return false; }

    public boolean mouseExit(Event e, int x, int y) { return false; }

    public boolean keyDown(Event e, int key) { return false; }

    public boolean keyUp(Event e, int key) { return false; }

    public boolean action(Event e, Object what) { return false; }

    public boolean gotFocus(Event e, Object what) { return false; }

    public boolean lostFocus(Event e, Object what) { return false; }
}
