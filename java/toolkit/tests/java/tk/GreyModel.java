package tk;

import java.awt.image.ColorModel;

/* A colour model of its own (the generic path): pixel p is the grey
 * (p, p, p), opaque; pixel 13 throws. */
public class GreyModel extends ColorModel {
    public GreyModel() {
        super(8);
    }

    public int getRed(int pixel) {
        if (pixel == 13) {
            throw new ArithmeticException("unlucky pixel");
        }
        return pixel & 0xff;
    }

    public int getGreen(int pixel) {
        return pixel & 0xff;
    }

    public int getBlue(int pixel) {
        return pixel & 0xff;
    }

    public int getAlpha(int pixel) {
        return 0xff;
    }
}
