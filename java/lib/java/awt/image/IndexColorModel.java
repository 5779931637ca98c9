package java.awt.image;

/* A colour table of up to 256 entries.  The natives read the fields by
 * position after ColorModel's: the table of 0xAARRGGBB words (third), the
 * table's size (fourth), whether every entry is opaque, and the
 * transparent index (sixth, -1 for none). */
public class IndexColorModel extends ColorModel {
    private int rgb[];
    private int map_size;
    private boolean opaque;
    private int transparent_index;

    public IndexColorModel(int bits, int size, byte r[], byte g[], byte b[]) {
        this(bits, size, r, g, b, null, -1);
    }

    public IndexColorModel(int bits, int size, byte r[], byte g[], byte b[], int trans) {
        this(bits, size, r, g, b, null, trans);
    }

    public IndexColorModel(int bits, int size, byte r[], byte g[], byte b[], byte a[]) {
        this(bits, size, r, g, b, a, -1);
    }

    private IndexColorModel(int bits, int size, byte r[], byte g[], byte b[], byte a[], int trans) {
        super(bits);
        if (bits < 1 || bits > 8) {
            throw new IllegalArgumentException("Number of bits must be between 1 and 8");
        }
        map_size = size;
        rgb = new int[size];
        opaque = true;
        for (int i = 0; i < size; i++) {
            int alpha = a == null ? 0xff : a[i] & 0xff;
            if (alpha != 0xff) {
                opaque = false;
            }
            rgb[i] = (alpha << 24) | ((r[i] & 0xff) << 16) | ((g[i] & 0xff) << 8) | (b[i] & 0xff);
        }
        transparent_index = -1;
        if (trans >= 0 && trans < size) {
            rgb[trans] &= 0x00ffffff;
            transparent_index = trans;
            opaque = false;
        }
    }

    public final int getMapSize() {
        return map_size;
    }

    public final int getTransparentPixel() {
        return transparent_index;
    }

    public final int getRed(int pixel) {
        return (rgb[pixel] >> 16) & 0xff;
    }

    public final int getGreen(int pixel) {
        return (rgb[pixel] >> 8) & 0xff;
    }

    public final int getBlue(int pixel) {
        return rgb[pixel] & 0xff;
    }

    public final int getAlpha(int pixel) {
        return (rgb[pixel] >> 24) & 0xff;
    }

    public final int getRGB(int pixel) {
        return rgb[pixel];
    }
}
