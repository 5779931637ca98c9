package basis.awt.windows;

import java.awt.Event;
import java.awt.Window;
import java.awt.peer.WindowPeer;

/* The peer of a top-level window.  A move writes the window's new place
 * into its target and posts WINDOW_MOVED. */
public class WWindowPeer extends WContainerPeer implements WindowPeer {
    public WWindowPeer(Window target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);

    public native void toFront();

    public native void toBack();

    public void handleMoved(long when, int data, int x, int y) {
        post(data, new Event(target, when, Event.WINDOW_MOVED, x, y, 0, 0));
    }
}
