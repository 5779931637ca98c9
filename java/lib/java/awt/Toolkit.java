package java.awt;

import java.awt.image.ColorModel;
import java.awt.peer.CanvasPeer;

/* What a window toolkit offers the rest of the library.  The first toolkit
 * made is the default one; without one, getDefaultToolkit makes the
 * system's own. */
public abstract class Toolkit {
    private static final Object lock = new Object();
    private static Toolkit defaultToolkit;

    protected Toolkit() {
        synchronized (lock) {
            if (defaultToolkit == null) defaultToolkit = this;
        }
    }

    public static Toolkit getDefaultToolkit() {
        synchronized (lock) {
            if (defaultToolkit != null) return defaultToolkit;
        }
        try {
            Class.forName("sun.awt.windows.WToolkit").newInstance();
        } catch (Exception e) {
            throw new InternalError("no window toolkit: ".concat(e.toString()));
        }
        synchronized (lock) {
            return defaultToolkit;
        }
    }

    protected abstract CanvasPeer createCanvas(Canvas target);

    public abstract int getScreenResolution();

    public abstract ColorModel getColorModel();

    public abstract void sync();
}
