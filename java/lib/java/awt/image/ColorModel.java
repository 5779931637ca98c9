package java.awt.image;

/* How pixel values map to colours.  The natives read the fields by
 * position: a native data word first, then the bits per pixel. */
public abstract class ColorModel {
    private int pData;
    protected int pixel_bits;

    public ColorModel(int bits) {
        pixel_bits = bits;
    }

    public int getPixelSize() {
        return pixel_bits;
    }

    /* The colour of a pixel value as 0xAARRGGBB. */
    public abstract int getRGB(int pixel);
}
