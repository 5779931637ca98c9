package java.awt.image;

/* A colour table of up to 256 entries.  The natives read the fields by
 * position after ColorModel's: the table of 0xAARRGGBB words (third), the
 * table's size, whether every entry is opaque, and the transparent index
 * (sixth, -1 for none). */
public class IndexColorModel extends ColorModel {
    private int rgb[];
    private int map_size;
    private boolean opaque;
    private int transparent_index;

    public IndexColorModel(int bits, int size, byte r[], byte g[], byte b[]) {
        super(bits);
        map_size = size;
        rgb = new int[size];
        for (int i = 0; i < size; i++) {
            rgb[i] = 0xff000000 | ((r[i] & 0xff) << 16) | ((g[i] & 0xff) << 8) | (b[i] & 0xff);
        }
        opaque = true;
        transparent_index = -1;
    }

    public final int getMapSize() {
        return map_size;
    }

    public final int getTransparentPixel() {
        return transparent_index;
    }

    public final int getRGB(int pixel) {
        return rgb[pixel];
    }
}
