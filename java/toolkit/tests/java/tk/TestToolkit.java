package tk;

import java.awt.Canvas;
import java.awt.peer.CanvasPeer;
import basis.awt.windows.WToolkit;

/* The toolkit of the tests (made first, so the default one): its canvases
 * get peers that log what the drawing side would paint, but a PaintCanvas
 * gets the toolkit's own peer. */
public class TestToolkit extends WToolkit {
    protected CanvasPeer createCanvas(Canvas target) {
        if (target instanceof PaintCanvas) return super.createCanvas(target);
        return new LogCanvasPeer(target);
    }
}
