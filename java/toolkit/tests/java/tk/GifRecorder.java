package tk;

import java.awt.image.ColorModel;
import java.awt.image.ImageConsumer;
import java.io.ByteArrayInputStream;
import java.util.Hashtable;
import basis.awt.image.GifImageDecoder;

/* A GIF decoded into an array of palette indices, with the rows of each
 * delivery ("y+h ") and the status it completed with.  With a row budget
 * the recorder stops the decoder once that many deliveries came. */
public class GifRecorder implements ImageConsumer {
    public int width;
    public int height;
    public byte[] pixels = new byte[0];
    public String calls = "";
    public String thrown = "";
    public int status = -1;
    private int budget;
    private GifImageDecoder decoder;

    public static GifRecorder decode(byte[] gif, int budget) {
        GifRecorder recorder = new GifRecorder();
        recorder.budget = budget;
        recorder.decoder = new GifImageDecoder(new ByteArrayInputStream(gif), recorder);
        try {
            recorder.decoder.produceImage();
        } catch (Exception e) {
            recorder.thrown = e.getClass().getName().concat(": ").concat(String.valueOf(e.getMessage()));
        }
        return recorder;
    }

    public byte[] getPixels() {
        return pixels;
    }

    public String getCalls() {
        return calls;
    }

    public String getThrown() {
        return thrown;
    }

    public int getStatus() {
        return status;
    }

    public void setDimensions(int w, int h) {
        width = w;
        height = h;
        pixels = new byte[w * h];
    }

    public void setProperties(Hashtable props) {
    }

    public void setColorModel(ColorModel model) {
    }

    public void setHints(int hints) {
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, byte pix[], int off, int scansize) {
        calls = calls.concat(Integer.toString(y)).concat("+").concat(Integer.toString(h)).concat(" ");
        for (int r = y; r < y + h; r++) {
            System.arraycopy(pix, off + (r - y) * scansize, pixels, r * width + x, w);
        }
        if (budget > 0 && --budget == 0) {
            decoder.stop();
        }
    }

    public void setPixels(int x, int y, int w, int h, ColorModel model, int pix[], int off, int scansize) {
    }

    public void imageComplete(int s) {
        status = s;
    }
}
