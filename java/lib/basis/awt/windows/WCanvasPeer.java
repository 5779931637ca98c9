package basis.awt.windows;

import java.awt.Canvas;
import java.awt.peer.CanvasPeer;

/* The peer of a Canvas: a child window of the toolkit's own class, filled
 * with the canvas's background (light grey when it has none) before the
 * canvas paints. */
public class WCanvasPeer extends WComponentPeer implements CanvasPeer {
    public WCanvasPeer(Canvas target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);
}
