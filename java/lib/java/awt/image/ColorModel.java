package java.awt.image;

/* How pixel values map to colours.  The natives read the fields by
 * position: a native data word first, then the bits per pixel. */
public abstract class ColorModel {
    private int pData;
    protected int pixel_bits;

    private static ColorModel RGBdefault;

    /* 32-bit pixels 0xAARRGGBB. */
    public static ColorModel getRGBdefault() {
        if (RGBdefault == null) {
            RGBdefault = new DirectColorModel(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
        }
        return RGBdefault;
    }

    public ColorModel(int bits) {
        pixel_bits = bits;
    }

    public int getPixelSize() {
        return pixel_bits;
    }

    public abstract int getRed(int pixel);

    public abstract int getGreen(int pixel);

    public abstract int getBlue(int pixel);

    public abstract int getAlpha(int pixel);

    /* The colour of a pixel value as 0xAARRGGBB. */
    public int getRGB(int pixel) {
        return (getAlpha(pixel) << 24) | (getRed(pixel) << 16) | (getGreen(pixel) << 8) | getBlue(pixel);
    }

    /* Lets go of what the display made of the model (nothing so far). */
    public native void deletepData();

    public void finalize() {
        deletepData();
    }
}
