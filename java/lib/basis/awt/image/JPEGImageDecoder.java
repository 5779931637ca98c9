package basis.awt.image;

import java.awt.image.ColorModel;
import java.awt.image.DirectColorModel;
import java.awt.image.ImageConsumer;
import java.awt.image.IndexColorModel;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;

/* The JPEG format, decoded by the native readImage of the library
 * PICBRIDG, which reads the stream through the buffer it is given and
 * calls back sendHeaderInfo once, then sendPixels for every row: byte
 * rows of grey levels for a greyscale image, int rows of 0x00RRGGBB
 * pixels otherwise.  A progressive image comes in passes, each sending its
 * rows from the top; the last pass holds the finished image.  Either
 * call-back answering false stops the decoding. */
public class JPEGImageDecoder extends ImageDecoder {
    private static final ColorModel RGB = new DirectColorModel(24, 0xff0000, 0x00ff00, 0x0000ff);
    private static final ColorModel GREY = greyLevels();

    static {
        Runtime.getRuntime().loadLibrary("picbridg");
    }

    private int width;
    private int height;

    public JPEGImageDecoder(InputStream input, ImageConsumer consumer) {
        super(input, consumer);
    }

    private static ColorModel greyLevels() {
        byte levels[] = new byte[256];
        for (int i = 0; i < 256; i++) {
            levels[i] = (byte) i;
        }
        return new IndexColorModel(8, 256, levels, levels, levels);
    }

    /* The stream is read in pieces of the buffer's length (2 bytes or
     * more).  ImageFormatException with the library's text for data it
     * cannot decode; an exception of the stream's passes through. */
    protected native void readImage(InputStream is, byte buf[]) throws ImageFormatException, IOException;

    /* The image ends with STATICIMAGEDONE; a failure is thrown before
     * that (the image's source ends it with IMAGEERROR). */
    public void produceImage() throws IOException {
        readImage(input, new byte[4096]);
        imageComplete(ImageConsumer.STATICIMAGEDONE);
    }

    /* The image's size and form, before any row; false to decode nothing. */
    public boolean sendHeaderInfo(int width, int height, boolean gray, boolean multipass) {
        this.width = width;
        this.height = height;
        setDimensions(width, height);
        setProperties(new Hashtable());
        setColorModel(gray ? GREY : RGB);
        int hints = ImageConsumer.TOPDOWNLEFTRIGHT | ImageConsumer.COMPLETESCANLINES;
        if (!multipass) {
            hints |= ImageConsumer.SINGLEPASS | ImageConsumer.SINGLEFRAME;
        }
        setHints(hints);
        return isConsuming();
    }

    /* Row y of grey levels; false to stop. */
    public boolean sendPixels(byte pixels[], int y) {
        return setPixels(0, y, width, 1, GREY, pixels, 0, width) != 0;
    }

    /* Row y of 0x00RRGGBB pixels; false to stop. */
    public boolean sendPixels(int pixels[], int y) {
        return setPixels(0, y, width, 1, RGB, pixels, 0, width) != 0;
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }
}
