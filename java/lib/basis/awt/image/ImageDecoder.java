package basis.awt.image;

import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;

/* Reads an image format from a stream and hands the pixels to one
 * consumer.  The natives read the stream by position: it is the second
 * field (the consumer is the first). */
public abstract class ImageDecoder {
    ImageConsumer consumer;
    InputStream input;

    public ImageDecoder(InputStream input, ImageConsumer consumer) {
        this.input = input;
        this.consumer = consumer;
    }

    /* Decodes the whole stream; IOException for a malformed one. */
    public abstract void produceImage() throws IOException;

    /* Stops the delivery: the consumer is told no more. */
    public synchronized void stop() {
        consumer = null;
    }

    protected synchronized boolean isConsuming() {
        return consumer != null;
    }

    protected synchronized void setDimensions(int width, int height) {
        if (consumer != null) {
            consumer.setDimensions(width, height);
        }
    }

    protected synchronized void setProperties(Hashtable props) {
        if (consumer != null) {
            consumer.setProperties(props);
        }
    }

    protected synchronized void setColorModel(ColorModel model) {
        if (consumer != null) {
            consumer.setColorModel(model);
        }
    }

    protected synchronized void setHints(int hints) {
        if (consumer != null) {
            consumer.setHints(hints);
        }
    }

    protected synchronized int setPixels(int x, int y, int w, int h, ColorModel model, byte pix[], int off,
                                         int scansize) {
        if (consumer == null) {
            return 0;
        }
        consumer.setPixels(x, y, w, h, model, pix, off, scansize);
        return 1;
    }

    protected synchronized int setPixels(int x, int y, int w, int h, ColorModel model, int pix[], int off,
                                         int scansize) {
        if (consumer == null) {
            return 0;
        }
        consumer.setPixels(x, y, w, h, model, pix, off, scansize);
        return 1;
    }

    protected synchronized void imageComplete(int status) {
        if (consumer != null) {
            consumer.imageComplete(status);
        }
    }
}
