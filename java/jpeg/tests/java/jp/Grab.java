package jp;

import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.util.Hashtable;

/* A consumer that keeps an image's pixels as R, G, B bytes and how it
 * ended. */
public class Grab implements ImageConsumer {
    public int width, height, status = -1;
    public byte rgb[];

    public void setDimensions(int width, int height) {
        this.width = width;
        this.height = height;
        rgb = new byte[width * height * 3];
    }

    public void setProperties(Hashtable props) {}

    public void setColorModel(ColorModel model) {}

    public void setHints(int hints) {}

    private void put(int x, int y, int rgbValue) {
        int at = (y * width + x) * 3;
        rgb[at] = (byte) (rgbValue >> 16);
        rgb[at + 1] = (byte) (rgbValue >> 8);
        rgb[at + 2] = (byte) rgbValue;
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, byte pixels[], int off, int scansize) {
        for (int i = 0; i < w; i++) put(x + i, y, model.getRGB(pixels[off + i] & 0xff));
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, int pixels[], int off, int scansize) {
        for (int i = 0; i < w; i++) put(x + i, y, model.getRGB(pixels[off + i]));
    }

    public void imageComplete(int status) {
        this.status = status;
    }
}
