package tk;

import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.awt.image.IndexColorModel;
import java.util.Hashtable;

/* An image consumer that logs what it is sent: the hints, the model's
 * size, and each row as its pixel values' colours 0xRRGGBB.  With
 * stopAfter set it leaves its source after that many rows. */
public class RecordingConsumer implements ImageConsumer {
    public basis.awt.image.OffScreenImageSource source;
    public int stopAfter = -1;
    private int rows;

    public void setDimensions(int width, int height) {
        Log.add("dimensions ".concat(Log.n(width)).concat("x").concat(Log.n(height)));
    }

    public void setProperties(Hashtable props) {
    }

    public void setColorModel(ColorModel model) {
        Log.add("model ".concat(Log.n(((IndexColorModel) model).getMapSize())));
    }

    public void setHints(int hints) {
        Log.add("hints ".concat(Log.n(hints)));
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, byte pixels[], int off, int scansize) {
        String line = "row ".concat(Log.n(y)).concat(" scan ").concat(Log.n(scansize)).concat(":");
        for (int i = 0; i < w; i++) {
            int rgb = model.getRGB(pixels[off + i] & 0xff) & 0xffffff;
            line = line.concat(" ").concat(Integer.toHexString(rgb));
        }
        Log.add(line);
        if (++rows == stopAfter && source != null) {
            source.removeConsumer(this);
        }
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, int pixels[], int off, int scansize) {
        Log.add("int pixels");
    }

    public void imageComplete(int status) {
        Log.add("complete ".concat(Log.n(status)));
    }
}
