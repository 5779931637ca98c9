package basis.awt.windows;

import java.awt.Frame;
import java.awt.peer.FramePeer;
import corvane.applet.AppletPeer;
import corvane.applet.EmbeddedAppletFrame;

/* The peer of a frame: a top-level window with a title, a sizing border
 * and a cursor, or a child of the page's window for the browser's
 * embedded applet frame (see corvane.applet.EmbeddedAppletFrame). */
public class WFramePeer extends WWindowPeer implements FramePeer {
    public WFramePeer(Frame target) {
        super(target);
        if (target instanceof EmbeddedAppletFrame) {
            AppletPeer applet = ((EmbeddedAppletFrame) target).getAppletPeer();
            appletPeer = applet;
            if (applet != null) applet.windowPeer = this;
        }
    }

    protected native void create(WComponentPeer parent);

    public native void setTitle(String title);

    public native void setResizable(boolean resizable);

    /* Attaches the native menu of a menu bar's peer (none for null). */
    public native void setMenuBar(Object menuBarPeer);

    public native void setCursor(int cursorType);
}
