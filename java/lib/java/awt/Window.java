package java.awt;

import java.awt.peer.WindowPeer;

/*
 * A top-level window without borders, owned by a frame.  A window starts
 * hidden; show makes its peer (and its children's) and brings it to the
 * front.  When the security manager does not trust the code that makes a
 * window, the window carries a warning string, which the toolkit shows in
 * a banner along the window's bottom edge.  The toolkit reads the warning
 * by position (byte 64 of the body; it checks the offset when it starts),
 * so the fields before it stay where they are.  A window lays its
 * children out with a BorderLayout unless the program sets another
 * layout, and draws in the toolkit's default font ("Dialog", plain, 12)
 * unless it was given one, or its owner has one.
 */
public class Window extends Container {
    Frame owner;
    String warningString;

    Window() {
        visible = false;
        layoutMgr = new BorderLayout();
        SecurityManager security = System.getSecurityManager();
        if (security != null && !security.checkTopLevelWindow(this))
            warningString = System.getProperty("awt.appletWarning", "Warning: Applet Window");
    }

    /* The frame is the window's parent too: the window's peer is made
     * over the frame's, and events the window does not consume go on to
     * the frame. */
    public Window(Frame parent) {
        this();
        owner = parent;
        this.parent = parent;
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createWindow(this));
        super.addNotify();
    }

    /* Makes the peers, takes the preferred size and lays the window out. */
    public void pack() {
        if (peer == null) addNotify();
        resize(preferredSize());
        validate();
    }

    public void show() {
        if (peer == null) addNotify();
        validate();
        if (visible) toFront();
        else super.show();
    }

    /* Hides the window and gives its peers back; show makes new ones. */
    public void dispose() {
        hide();
        removeNotify();
    }

    public Font getFont() {
        Font f = super.getFont();
        return f != null ? f : Toolkit.defaultFont();
    }

    public void toFront() {
        if (peer != null) ((WindowPeer) peer).toFront();
    }

    public void toBack() {
        if (peer != null) ((WindowPeer) peer).toBack();
    }

    public Toolkit getToolkit() { return Toolkit.getDefaultToolkit(); }

    public final String getWarningString() { return warningString; }

    public Frame getOwner() { return owner; }
}
