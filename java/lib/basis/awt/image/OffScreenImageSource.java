package basis.awt.image;

import java.awt.Image;
import java.awt.image.ImageConsumer;
import java.awt.image.ImageProducer;
import java.util.Hashtable;

/* The producer of an offscreen image's pixels: its consumer gets the
 * bitmap read back, top row first, through an IndexColorModel of the
 * colours it holds.  The natives read the fields by position: the
 * representation (fourth) and the consumer (fifth). */
public class OffScreenImageSource implements ImageProducer {
    Image image;
    int width;
    int height;
    ImageRepresentation baseIR;
    ImageConsumer theConsumer;

    public OffScreenImageSource(Image image, ImageRepresentation representation, int width, int height) {
        this.image = image;
        this.baseIR = representation;
        this.width = width;
        this.height = height;
    }

    public synchronized void addConsumer(ImageConsumer ic) {
        theConsumer = ic;
        produce();
    }

    public synchronized boolean isConsumer(ImageConsumer ic) {
        return ic == theConsumer;
    }

    public synchronized void removeConsumer(ImageConsumer ic) {
        if (theConsumer == ic) {
            theConsumer = null;
        }
    }

    public void startProduction(ImageConsumer ic) {
        addConsumer(ic);
    }

    public void requestTopDownLeftRightResend(ImageConsumer ic) {
    }

    private native void sendPixels();

    private void produce() {
        if (theConsumer != null) {
            theConsumer.setDimensions(width, height);
        }
        if (theConsumer != null) {
            theConsumer.setProperties(new Hashtable());
        }
        sendPixels();
        if (theConsumer != null) {
            theConsumer.imageComplete(ImageConsumer.STATICIMAGEDONE);
        }
    }
}
