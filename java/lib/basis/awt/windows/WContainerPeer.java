package basis.awt.windows;

import java.awt.Container;
import java.awt.Insets;
import java.awt.peer.ContainerPeer;

/*
 * The peer of a container.  Its borders are kept in the insets object,
 * which the natives write by position (byte 32 of the body; the toolkit
 * checks the offset when it starts): a frame's whenever its size changes,
 * any container's when insets asks.  A window of an applet's frame (a
 * dialog, say) belongs to that applet too.
 */
public abstract class WContainerPeer extends WComponentPeer implements ContainerPeer {
    Container container;
    Insets insets;

    WContainerPeer(Container target) {
        super(target);
        container = target;
        if (appletPeer == null && parentPeer != null) appletPeer = parentPeer.appletPeer;
    }

    public Insets insets() {
        Insets now = insets;
        if (now == null) {
            now = new Insets(0, 0, 0, 0);
            insets = now;
        }
        calculateInsets(now);
        return new Insets(now.top, now.left, now.bottom, now.right);
    }

    /* A new size lays the container out again. */
    public void handleResize(long when, int data, int width, int height, int unused1, int unused2) {
        target.invalidate();
        target.validate();
    }

    /* Asks the window for its borders now. */
    native void calculateInsets(Insets insets);
}
