package basis.awt.image;

import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.awt.image.IndexColorModel;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;

/* The GIF format (87a and 89a): the headers, colour tables and extensions
 * are read here, each image's LZW data by the native parseImage, which
 * pulls the data sub-blocks through readBytes and hands every finished
 * row to sendPixels.  The natives read the fields by position after
 * ImageDecoder's: the code prefixes (4,096 shorts), the code suffixes
 * (4,096 bytes) and the output stack (4,097 bytes). */
public class GifImageDecoder extends ImageDecoder {
    short prefix[] = new short[4096];
    byte suffix[] = new byte[4096];
    byte outCode[] = new byte[4097];

    private int width;
    private int height;
    private IndexColorModel globalModel;
    private int transparentIndex = -1;

    private static final int INTERLACED = 0x40;
    private static final int COLOR_TABLE = 0x80;

    public GifImageDecoder(InputStream input, ImageConsumer consumer) {
        super(input, consumer);
    }

    private int readByte() throws IOException {
        int b = input.read();
        if (b < 0) {
            throw new IOException("premature end of GIF data");
        }
        return b;
    }

    private int readShort() throws IOException {
        int low = readByte();
        return low | (readByte() << 8);
    }

    private void readFully(byte buf[], int off, int len) throws IOException {
        if (readBytes(buf, off, len) != 0) {
            throw new IOException("premature end of GIF data");
        }
    }

    /* Reads len bytes into buf at off; answers how many of them could not
     * be read (0: all of them). */
    private int readBytes(byte buf[], int off, int len) {
        while (len > 0) {
            int n;
            try {
                n = input.read(buf, off, len);
            } catch (IOException e) {
                n = -1;
            }
            if (n < 0) {
                break;
            }
            off += n;
            len -= n;
        }
        return len;
    }

    private IndexColorModel readColorTable(int flags) throws IOException {
        int size = 2 << (flags & 7);
        byte rgb[] = new byte[3 * size];
        readFully(rgb, 0, rgb.length);
        byte r[] = new byte[size], g[] = new byte[size], b[] = new byte[size];
        for (int i = 0; i < size; i++) {
            r[i] = rgb[3 * i];
            g[i] = rgb[3 * i + 1];
            b[i] = rgb[3 * i + 2];
        }
        return new IndexColorModel(8, size, r, g, b, transparentIndex);
    }

    private void skipSubBlocks() throws IOException {
        byte block[] = new byte[256];
        for (int n = readByte(); n > 0; n = readByte()) {
            readFully(block, 0, n);
        }
    }

    private void readExtension() throws IOException {
        int label = readByte();
        if (label != 0xf9) {
            skipSubBlocks();
            return;
        }
        int n = readByte();
        byte block[] = new byte[256];
        readFully(block, 0, n);
        if (n >= 4 && (block[0] & 1) != 0) {
            transparentIndex = block[3] & 0xff;
        }
        skipSubBlocks();
    }

    public void produceImage() throws IOException {
        byte signature[] = new byte[6];
        readFully(signature, 0, 6);
        if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
            throw new IOException("not a GIF file");
        }
        width = readShort();
        height = readShort();
        int flags = readByte();
        readByte();
        readByte();
        if ((flags & COLOR_TABLE) != 0) {
            globalModel = readColorTable(flags);
        }
        setDimensions(width, height);
        setProperties(new Hashtable());
        boolean any = false;
        while (isConsuming()) {
            int code = input.read();
            if (code == ',') {
                if (!readImage()) {
                    break;
                }
                any = true;
            } else if (code == '!') {
                readExtension();
            } else if (code == ';' || code < 0) {
                break;
            } else {
                throw new IOException("unknown GIF block ".concat(Integer.toString(code)));
            }
        }
        imageComplete(any ? ImageConsumer.STATICIMAGEDONE : ImageConsumer.IMAGEERROR);
    }

    /* One image: false when the decoding stopped early. */
    private boolean readImage() throws IOException {
        int x = readShort(), y = readShort(), w = readShort(), h = readShort();
        int flags = readByte();
        IndexColorModel model = (flags & COLOR_TABLE) != 0 ? readColorTable(flags) : globalModel;
        if (model == null) {
            throw new IOException("GIF image without a colour table");
        }
        if (transparentIndex >= 0 && model.getTransparentPixel() != transparentIndex) {
            model = withTransparency(model);
        }
        boolean interlaced = (flags & INTERLACED) != 0;
        int codeSize = readByte();
        setColorModel(model);
        // Each row comes whole; an interlaced image's rows out of order.
        setHints(interlaced ? ImageConsumer.COMPLETESCANLINES | ImageConsumer.SINGLEFRAME
                            : ImageConsumer.TOPDOWNLEFTRIGHT | ImageConsumer.COMPLETESCANLINES
                              | ImageConsumer.SINGLEPASS | ImageConsumer.SINGLEFRAME);
        return parseImage(x, y, w, h, interlaced, codeSize, new byte[257], new byte[w], model);
    }

    private IndexColorModel withTransparency(IndexColorModel model) {
        int size = model.getMapSize();
        byte r[] = new byte[size], g[] = new byte[size], b[] = new byte[size];
        for (int i = 0; i < size; i++) {
            r[i] = (byte) model.getRed(i);
            g[i] = (byte) model.getGreen(i);
            b[i] = (byte) model.getBlue(i);
        }
        return new IndexColorModel(8, size, r, g, b, transparentIndex);
    }

    /* One decoded row, repeated over `h` rows of an interlaced pass; 0 or
     * less stops the decoding. */
    private int sendPixels(int x, int y, int w, int h, byte pixels[], ColorModel model) {
        if (y < 0) {
            h += y;
            y = 0;
        }
        if (y + h > height) {
            h = height - y;
        }
        if (h <= 0) {
            return isConsuming() ? 1 : 0;
        }
        return setPixels(x, y, w, h, model, pixels, 0, 0);
    }

    /* The LZW data of one image, read through readBytes: true when it was
     * decoded (or ended early in the data), false when it could not be
     * or sendPixels asked to stop. */
    private native boolean parseImage(int x, int y, int width, int height, boolean interlace, int initCodeSize,
                                      byte block[], byte rasline[], ColorModel model);
}
