package jp;

import basis.awt.image.ImageFormatException;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;

/* One fuzz input through readImage: the mode picks the stream (bits 0-1:
 * whole reads, one byte a read, nothing available, a trickle of 1 to 16
 * bytes by bits 2-5) and the buffer (bits 6-7: 2, 17, 4096 or 40,000
 * bytes).  Images over 4 megapixels are refused at the header and at most
 * 3,000 rows taken.  Answers the rows sent, or -1 - those when the data
 * was refused with ImageFormatException; a row outside the image, or a
 * row array of another width, is a RuntimeException. */
public class Fuzz {
    static final int BUFFERS[] = {2, 17, 4096, 40000};

    public static int run(byte data[], int mode) throws IOException {
        InputStream in;
        switch (mode & 3) {
            case 0: in = new ByteArrayInputStream(data); break;
            case 1: in = new Streams.OneByte(data); break;
            case 2: in = new Streams.Unannounced(data); break;
            default: in = new Streams.Trickle(data, 1 + ((mode >> 2) & 15)); break;
        }
        Recorder r = new Recorder();
        r.refuseOver = 4L << 20;
        r.stopAfter = 3000;
        int result;
        try {
            r.decode(in, new byte[BUFFERS[(mode >> 6) & 3]]);
            result = r.rows;
        } catch (ImageFormatException e) {
            result = -1 - r.rows;
        }
        if (!r.inOrder || r.badRowLength || r.headers > 1) {
            throw new RuntimeException("rows outside the image");
        }
        return result;
    }

    /* Decodes the whole file and drops every row (the benchmark's). */
    public static int drain(byte data[]) throws IOException {
        Sink s = new Sink();
        s.decode(new ByteArrayInputStream(data), new byte[4096]);
        return s.rows;
    }

    static class Sink extends Recorder {
        int rows;

        public boolean sendHeaderInfo(int width, int height, boolean gray, boolean multipass) {
            return true;
        }

        public boolean sendPixels(byte row[], int y) {
            rows++;
            return true;
        }

        public boolean sendPixels(int row[], int y) {
            rows++;
            return true;
        }
    }
}
