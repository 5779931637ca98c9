package java.awt.image;

import java.util.Hashtable;

/* What an image producer delivers pixels to. */
public interface ImageConsumer {
    public static final int RANDOMPIXELORDER = 1;
    public static final int TOPDOWNLEFTRIGHT = 2;
    public static final int COMPLETESCANLINES = 4;
    public static final int SINGLEPASS = 8;
    public static final int SINGLEFRAME = 16;

    public static final int IMAGEERROR = 1;
    public static final int SINGLEFRAMEDONE = 2;
    public static final int STATICIMAGEDONE = 3;
    public static final int IMAGEABORTED = 4;

    public void setDimensions(int width, int height);

    public void setProperties(Hashtable props);

    public void setColorModel(ColorModel model);

    public void setHints(int hintflags);

    public void setPixels(int x, int y, int w, int h, ColorModel model, byte pixels[], int off, int scansize);

    public void setPixels(int x, int y, int w, int h, ColorModel model, int pixels[], int off, int scansize);

    public void imageComplete(int status);
}
