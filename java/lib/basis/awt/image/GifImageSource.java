package basis.awt.image;

import java.awt.image.ImageConsumer;
import java.awt.image.ImageProducer;
import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;

/*
 * The producer of a GIF or JPEG file's or byte array's image (a JPEG
 * starts with the bytes FF D8, anything else is read as a GIF): each
 * consumer added has the data decoded for it on the caller's thread, then
 * is forgotten.  A file that cannot be read or data that neither decoder
 * reads ends the image with IMAGEERROR.
 */
public class GifImageSource implements ImageProducer {
    private final String filename;  // null: the bytes below
    private final byte data[];
    private final int offset;
    private final int length;
    private ImageConsumer current;  // the consumer being fed, null between productions

    public GifImageSource(String filename) {
        this.filename = filename;
        data = null;
        offset = 0;
        length = 0;
    }

    /* IllegalArgumentException when the range is not inside the array. */
    public GifImageSource(byte data[], int offset, int length) {
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new IllegalArgumentException("GIF data range outside the array");
        }
        filename = null;
        this.data = data;
        this.offset = offset;
        this.length = length;
    }

    public synchronized void addConsumer(ImageConsumer ic) {
        if (ic == null || ic == current) return;
        ImageConsumer outer = current;
        current = ic;
        try {
            produceFor(ic);
        } finally {
            current = outer;
        }
    }

    public synchronized boolean isConsumer(ImageConsumer ic) {
        return ic != null && ic == current;
    }

    public synchronized void removeConsumer(ImageConsumer ic) {
        if (ic == current) current = null;
    }

    public void startProduction(ImageConsumer ic) {
        addConsumer(ic);
    }

    /* The rows of an interlaced GIF cannot come in another order. */
    public void requestTopDownLeftRightResend(ImageConsumer ic) {}

    private void produceFor(ImageConsumer ic) {
        InputStream in = null;
        try {
            in = open();
            decoderFor(in, ic).produceImage();
        } catch (IOException e) {
            ic.imageComplete(ImageConsumer.IMAGEERROR);
        } finally {
            if (in != null) {
                try {
                    in.close();
                } catch (IOException e) {
                    // nothing more can be done for a stream that was read
                }
            }
        }
    }

    /* The stream (which supports mark) is left at its start. */
    private static ImageDecoder decoderFor(InputStream in, ImageConsumer ic) throws IOException {
        in.mark(2);
        boolean jpeg = in.read() == 0xFF && in.read() == 0xD8;
        in.reset();
        if (jpeg) return new JPEGImageDecoder(in, ic);
        return new GifImageDecoder(in, ic);
    }

    private InputStream open() throws IOException {
        if (filename == null) return new ByteArrayInputStream(data, offset, length);
        return new BufferedInputStream(new FileInputStream(filename));
    }
}
