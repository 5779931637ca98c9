package basis.awt.image;

import java.awt.Color;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Rectangle;
import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import java.util.Hashtable;

/* One size of an image as the display holds it.  As an image consumer it
 * hands every delivered rectangle to its native half, which converts the
 * pixels into a bitmap the display can draw; an offscreen one is a drawing
 * surface from the start.  The natives read the fields by position: the
 * image, the native half's address (second), the source and the
 * representation's sizes, the hints, the availability flags (ImageObserver
 * bits) and the rectangle the last delivery changed.  The image hears
 * of every step (its observers are told). */
public class ImageRepresentation implements ImageConsumer {
    Image image;
    private int pData;
    int srcW;
    int srcH;
    int width;
    int height;
    int hints;
    int availinfo;
    Rectangle newbits = new Rectangle();
    private ImageProducer source;

    /* A width or height below 0 takes the producer's. */
    public ImageRepresentation(Image image, int width, int height) {
        this.image = image;
        this.width = width;
        this.height = height;
        if (width >= 0 && height >= 0) {
            srcW = width;
            srcH = height;
        }
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }

    public int getInfo() {
        return availinfo;
    }

    public int getHints() {
        return hints;
    }

    public Rectangle getNewBits() {
        return newbits;
    }

    /* Makes the representation a white drawing surface of its size. */
    public void makeOffscreen() {
        offscreenInit102();
    }

    /* Asks the producer for the pixels, which arrive through the consumer
     * methods below. */
    public void startProduction(ImageProducer producer) {
        source = producer;
        producer.startProduction(this);
    }

    public void setDimensions(int w, int h) {
        srcW = w;
        srcH = h;
        if (width < 0) {
            width = w;
        }
        if (height < 0) {
            height = h;
        }
        availinfo |= ImageObserver.WIDTH | ImageObserver.HEIGHT;
        tell(ImageObserver.WIDTH | ImageObserver.HEIGHT, 0, 0, width, height);
    }

    public void setProperties(Hashtable props) {
        if (image instanceof ToolkitImage) {
            ((ToolkitImage) image).setProperties(props);
        }
        tell(ImageObserver.PROPERTIES, 0, 0, width, height);
    }

    public void setColorModel(ColorModel model) {
    }

    public void setHints(int h) {
        hints = h;
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, byte pixels[], int off, int scansize) {
        if (setBytePixels(x, y, w, h, model, pixels, off, scansize)) {
            newBits();
        }
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, int pixels[], int off, int scansize) {
        if (setIntPixels(x, y, w, h, model, pixels, off, scansize)) {
            newBits();
        }
    }

    /* A complete image that arrived out of top-down order is asked for
     * again, so that the second delivery can be dithered. */
    public void imageComplete(int status) {
        if (status == IMAGEERROR || status == IMAGEABORTED) {
            availinfo |= ImageObserver.ERROR;
            finish(true);
            tell(ImageObserver.ERROR | ImageObserver.ABORT, -1, -1, -1, -1);
            return;
        }
        if (finish(false) && source != null) {
            source.requestTopDownLeftRightResend(this);
        }
        availinfo |= ImageObserver.ALLBITS;
        tell(ImageObserver.ALLBITS, 0, 0, width, height);
    }

    private void newBits() {
        availinfo |= ImageObserver.SOMEBITS;
        Rectangle r = newbits;
        tell(ImageObserver.SOMEBITS, r.x, r.y, r.width, r.height);
    }

    private void tell(int flags, int x, int y, int w, int h) {
        if (image instanceof ToolkitImage) {
            ((ToolkitImage) image).infoChanged(this, flags, x, y, w, h);
        }
    }

    /* Draws the image at (x, y) of a graphics context, its transparent
     * pixels in the background colour (null: left as they were). */
    public void drawImage(Graphics graphics, int x, int y, Color background) {
        imageDraw(graphics, x, y, background);
    }

    public void dispose() {
        disposeImage();
    }

    private native void offscreenInit(Color background);

    private native void offscreenInit102();

    private native boolean setBytePixels(int x, int y, int w, int h, ColorModel model, byte pixels[], int off,
                                         int scansize);

    private native boolean setIntPixels(int x, int y, int w, int h, ColorModel model, int pixels[], int off,
                                        int scansize);

    private native boolean finish(boolean force);

    private native void imageDraw(Graphics graphics, int x, int y, Color background);

    /* Does nothing: scaled drawing goes through a representation of the
     * wanted size. */
    private native void imageStretch(Graphics graphics, int x, int y, int w, int h, Color background);

    private native void disposeImage();
}
