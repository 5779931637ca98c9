package basis.awt.windows;

import java.awt.Image;
import java.awt.Rectangle;
import basis.awt.image.ImageRepresentation;

/* The Windows objects behind a component or an offscreen image, for
 * native code Java calls: while the surface is locked, its window handle
 * and a device context.  lock answers a counter that every lock of the
 * library advances.  The natives read the fields by position: the native
 * record (first), the component's peer (fifth, null for an image) and
 * the image's representation (sixth). */
public class WDrawingSurfaceInfo {
    private int pData;
    Object target;
    int width;
    int height;
    WComponentPeer peer;
    ImageRepresentation imgrep;

    public WDrawingSurfaceInfo(WComponentPeer peer) {
        this.peer = peer;
        this.target = peer != null ? peer.getTarget() : null;
    }

    public WDrawingSurfaceInfo(ImageRepresentation imgrep, Image image) {
        this.imgrep = imgrep;
        this.target = image;
        if (imgrep != null) {
            this.width = imgrep.getWidth();
            this.height = imgrep.getHeight();
        }
    }

    public Rectangle getBounds() {
        return new Rectangle(0, 0, width, height);
    }

    public native int lock();

    public native void unlock();

    public native void dispose();

    public native int getHWnd();

    public native int getHDC();

    public native int getHBitmap();

    public native int getPBits();

    public native int getDepth();

    public native int getHPalette();

    public void finalize() {
        dispose();
    }
}
