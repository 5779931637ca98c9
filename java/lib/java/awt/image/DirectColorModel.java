package java.awt.image;

/* Pixels whose bit fields are the components.  The natives read the fields
 * by position after ColorModel's: the red, green, blue and alpha masks
 * (the alpha mask, sixth, non-zero when the model has alpha), then the
 * four shift amounts (seventh to tenth). */
public class DirectColorModel extends ColorModel {
    private int red_mask;
    private int green_mask;
    private int blue_mask;
    private int alpha_mask;
    private int red_offset;
    private int green_offset;
    private int blue_offset;
    private int alpha_offset;

    public DirectColorModel(int bits, int rmask, int gmask, int bmask) {
        this(bits, rmask, gmask, bmask, 0);
    }

    public DirectColorModel(int bits, int rmask, int gmask, int bmask, int amask) {
        super(bits);
        red_mask = rmask;
        green_mask = gmask;
        blue_mask = bmask;
        alpha_mask = amask;
        red_offset = offsetOf(rmask);
        green_offset = offsetOf(gmask);
        blue_offset = offsetOf(bmask);
        alpha_offset = offsetOf(amask);
    }

    private static int offsetOf(int mask) {
        int offset = 0;
        if (mask != 0) {
            while ((mask & 1) == 0) {
                mask >>>= 1;
                offset++;
            }
        }
        return offset;
    }

    public final int getRedMask() {
        return red_mask;
    }

    public final int getGreenMask() {
        return green_mask;
    }

    public final int getBlueMask() {
        return blue_mask;
    }

    public final int getAlphaMask() {
        return alpha_mask;
    }

    private static int component(int pixel, int mask, int offset) {
        return ((pixel & mask) >>> offset) & 0xff;
    }

    public final int getRed(int pixel) {
        return component(pixel, red_mask, red_offset);
    }

    public final int getGreen(int pixel) {
        return component(pixel, green_mask, green_offset);
    }

    public final int getBlue(int pixel) {
        return component(pixel, blue_mask, blue_offset);
    }

    public final int getAlpha(int pixel) {
        return alpha_mask == 0 ? 0xff : component(pixel, alpha_mask, alpha_offset);
    }
}
