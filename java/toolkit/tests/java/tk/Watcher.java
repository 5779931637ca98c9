package tk;

import java.awt.Image;
import java.awt.image.ImageObserver;

/* An observer that logs every update ("update FLAGS X Y W H") and stops
 * listening after `calls` of them (0: never). */
public class Watcher implements ImageObserver {
    private final int calls;
    private int seen;

    public Watcher(int calls) {
        this.calls = calls;
    }

    public boolean imageUpdate(Image img, int flags, int x, int y, int width, int height) {
        seen++;
        Log.add("update ".concat(Log.n(flags)).concat(RecordingPeer.args(x, y, width, height)));
        return calls == 0 || seen < calls;
    }

    /* The image's size as the observer asks it, then again. */
    public static String sizes(Image image, Watcher w) {
        String first = Log.n(image.getWidth(w)).concat("x").concat(Log.n(image.getHeight(w)));
        return first.concat(" ").concat(Log.n(image.getWidth(w)));
    }
}
