package basis.awt.image;

import java.awt.Color;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import java.util.Hashtable;
import java.util.Vector;

/*
 * An image whose pixels come from a producer.  Production runs on the
 * thread that first needs the image (a size asked for, a prepare or a
 * draw) and is over when the producer returns: the observers hear of the
 * size, the rows and the end while it runs.  The image at its own size is
 * kept (the base representation); a scaled one is made for each draw at
 * another size and dropped after it.
 */
public class ToolkitImage extends Image {
    private final ImageProducer source;
    private ImageRepresentation base;  // null until production starts, and after flush
    private Vector observers = new Vector();
    private Hashtable properties = new Hashtable();

    public ToolkitImage(ImageProducer source) {
        this.source = source;
    }

    public ImageProducer getSource() {
        return source;
    }

    public Graphics getGraphics() {
        throw new IllegalAccessError("getGraphics() only valid for images created with createImage(w, h)");
    }

    public synchronized int getWidth(ImageObserver observer) {
        ImageRepresentation ir = produced(observer);
        return (ir.getInfo() & ImageObserver.WIDTH) != 0 ? ir.getWidth() : -1;
    }

    public synchronized int getHeight(ImageObserver observer) {
        ImageRepresentation ir = produced(observer);
        return (ir.getInfo() & ImageObserver.HEIGHT) != 0 ? ir.getHeight() : -1;
    }

    public synchronized Object getProperty(String name, ImageObserver observer) {
        produced(observer);
        Object value = properties.get(name);
        return value != null ? value : UndefinedProperty;
    }

    /* Forgets the pixels: the next use produces them again. */
    public synchronized void flush() {
        if (base != null) base.dispose();
        base = null;
    }

    /* The ImageObserver flags of the image at its own size (0 before it
     * was produced). */
    public synchronized int check() {
        return base != null ? base.getInfo() : 0;
    }

    /* Produces the image at that size (below 0: its own); true when all
     * of it came. */
    public synchronized boolean prepare(int width, int height, ImageObserver observer) {
        ImageRepresentation ir = produced(observer);
        if (width >= 0 && height >= 0 && (width != ir.getWidth() || height != ir.getHeight())) {
            ImageRepresentation scaled = scaledTo(width, height);
            boolean complete = (scaled.getInfo() & ImageObserver.ALLBITS) != 0;
            scaled.dispose();
            return complete;
        }
        return (ir.getInfo() & ImageObserver.ALLBITS) != 0;
    }

    /* Draws the image at (x, y) of the context, scaled to width by height
     * when both are 0 or more; true when all of it was there to draw. */
    public synchronized boolean draw(Graphics g, int x, int y, int width, int height, Color background,
                                     ImageObserver observer) {
        ImageRepresentation ir = produced(observer);
        int info = ir.getInfo();
        if ((info & ImageObserver.ERROR) != 0) return false;
        boolean scaled = width >= 0 && height >= 0 && (width != ir.getWidth() || height != ir.getHeight());
        if (!scaled) {
            ir.drawImage(g, x, y, background);
            return (info & ImageObserver.ALLBITS) != 0;
        }
        if (width == 0 || height == 0) return true;
        ImageRepresentation sized = scaledTo(width, height);
        sized.drawImage(g, x, y, background);
        boolean complete = (sized.getInfo() & ImageObserver.ALLBITS) != 0;
        sized.dispose();
        return complete;
    }

    /* The base representation, produced once; the observer is kept for
     * whatever comes later. */
    private ImageRepresentation produced(ImageObserver observer) {
        if (observer != null && !observers.contains(observer)) observers.addElement(observer);
        if (base == null) {
            base = new ImageRepresentation(this, -1, -1);
            base.startProduction(source);
        }
        return base;
    }

    private ImageRepresentation scaledTo(int width, int height) {
        ImageRepresentation ir = new ImageRepresentation(this, width, height);
        ir.startProduction(source);
        return ir;
    }

    /* What the base representation took in: the observers hear of it, and
     * one that answers false hears no more. */
    void infoChanged(ImageRepresentation ir, int flags, int x, int y, int width, int height) {
        if (ir != base) return;
        for (int i = observers.size() - 1; i >= 0; i--) {
            ImageObserver o = (ImageObserver) observers.elementAt(i);
            if (!o.imageUpdate(this, flags, x, y, width, height)) observers.removeElement(o);
        }
    }

    void setProperties(Hashtable props) {
        properties = props != null ? props : new Hashtable();
    }
}
