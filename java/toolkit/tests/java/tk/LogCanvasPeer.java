package tk;

import corvane.test.Sim;
import java.awt.Canvas;
import java.awt.Component;
import java.awt.Rectangle;
import basis.awt.windows.WCanvasPeer;

/* A canvas peer that logs its paint and size handlers (with the canvas's
 * tag); the rest is WCanvasPeer's. */
public class LogCanvasPeer extends WCanvasPeer {
    public LogCanvasPeer(Canvas target) {
        super(target);
    }

    private String tag() {
        return getTarget() instanceof LogCanvas ? ((LogCanvas) getTarget()).tag : "?";
    }

    /* With the screen's colour at the exposed area's first pixel when the
     * canvas sits in a host at the top level. */
    public void handleExpose(long when, int data, int x, int y, int width, int height) {
        Log.add("expose ".concat(tag()).concat(RecordingPeer.args(x, y, width, height)).concat(pixel(x, y)));
    }

    private String pixel(int x, int y) {
        Component canvas = getTarget();
        Component host = canvas.getParent();
        if (!(host instanceof Host)) return "";
        Rectangle c = canvas.bounds(), h = host.bounds();
        int rgb = Sim.screenPixel(h.x + c.x + x, h.y + c.y + y);
        return " pixel=".concat(Integer.toHexString(rgb | 0x1000000).substring(1));
    }

    public void handleRepaint(long when, int data, int x, int y, int width, int height) {
        Log.add("repaint ".concat(tag()).concat(RecordingPeer.args(x, y, width, height)));
    }

    public void handleResize(long when, int data, int width, int height, int unused1, int unused2) {
        Log.add("resize ".concat(tag()).concat(RecordingPeer.args(width, height)));
        super.handleResize(when, data, width, height, unused1, unused2);
    }
}
