package java.awt.image;

import java.util.Hashtable;
import java.util.Vector;

/* An image producer over an array of pixels: every consumer added gets
 * the dimensions, the model, the hints, the whole array as one rectangle
 * and the end of a static image. */
public class MemoryImageSource implements ImageProducer {
    int width;
    int height;
    ColorModel model;
    Object pixels;
    int offset;
    int scansize;
    Hashtable properties;
    Vector consumers = new Vector();

    public MemoryImageSource(int w, int h, ColorModel cm, byte pix[], int off, int scan) {
        init(w, h, cm, pix, off, scan);
    }

    public MemoryImageSource(int w, int h, ColorModel cm, int pix[], int off, int scan) {
        init(w, h, cm, pix, off, scan);
    }

    public MemoryImageSource(int w, int h, int pix[], int off, int scan) {
        init(w, h, ColorModel.getRGBdefault(), pix, off, scan);
    }

    private void init(int w, int h, ColorModel cm, Object pix, int off, int scan) {
        width = w;
        height = h;
        model = cm;
        pixels = pix;
        offset = off;
        scansize = scan;
        properties = new Hashtable();
    }

    public synchronized void addConsumer(ImageConsumer ic) {
        if (consumers.contains(ic)) {
            return;
        }
        consumers.addElement(ic);
        try {
            initConsumer(ic);
            sendPixels(ic, 0, 0, width, height);
            if (isConsumer(ic)) {
                ic.imageComplete(ImageConsumer.STATICIMAGEDONE);
                removeConsumer(ic);
            }
        } catch (Exception e) {
            if (isConsumer(ic)) {
                ic.imageComplete(ImageConsumer.IMAGEERROR);
            }
        }
    }

    public synchronized boolean isConsumer(ImageConsumer ic) {
        return consumers.contains(ic);
    }

    public synchronized void removeConsumer(ImageConsumer ic) {
        consumers.removeElement(ic);
    }

    public void startProduction(ImageConsumer ic) {
        addConsumer(ic);
    }

    public void requestTopDownLeftRightResend(ImageConsumer ic) {
    }

    private void initConsumer(ImageConsumer ic) {
        if (isConsumer(ic)) {
            ic.setDimensions(width, height);
        }
        if (isConsumer(ic)) {
            ic.setProperties(properties);
        }
        if (isConsumer(ic)) {
            ic.setColorModel(model);
        }
        if (isConsumer(ic)) {
            ic.setHints(ImageConsumer.TOPDOWNLEFTRIGHT | ImageConsumer.COMPLETESCANLINES
                        | ImageConsumer.SINGLEPASS | ImageConsumer.SINGLEFRAME);
        }
    }

    private void sendPixels(ImageConsumer ic, int x, int y, int w, int h) {
        int off = offset + y * scansize + x;
        if (isConsumer(ic)) {
            if (pixels instanceof byte[]) {
                ic.setPixels(x, y, w, h, model, (byte[]) pixels, off, scansize);
            } else {
                ic.setPixels(x, y, w, h, model, (int[]) pixels, off, scansize);
            }
        }
    }
}
