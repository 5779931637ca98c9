package jp;

import basis.awt.image.JPEGImageDecoder;
import java.io.IOException;
import java.io.InputStream;

/* A JPEG decoder that keeps what the native hands it: the header, each
 * pass's rows (in order or not), the last pass's pixels as R, G, B bytes
 * (or grey levels), and whether any int pixel had a top byte.  It may be
 * told to refuse the header or to stop after so many rows, or to throw. */
public class Recorder extends JPEGImageDecoder {
    public int headers;
    public int width = -1, height = -1;
    public boolean grey, multiScan;
    public int passes;            // passes begun (a row 0 begins one)
    public int rows;              // rows sent in all
    public int lastRows;          // rows sent in the last pass
    public boolean inOrder = true;  // every row one below the last, from 0 in each pass
    public boolean topBits;       // an int pixel with bits above 0x00FFFFFF
    public boolean badRowLength;  // a row array not image-width long
    public byte pixels[];         // the rows of the last pass
    public int refuseHeader;      // 1: answer false; 2: throw
    public int stopAfter = -1;    // rows sent before answering false
    public long refuseOver = -1;  // pixels of an image refused at its header
    public boolean throwInPixels;
    private int last = -1;

    public Recorder() {
        super(null, null);
    }

    public boolean sendHeaderInfo(int width, int height, boolean gray, boolean multipass) {
        headers++;
        this.width = width;
        this.height = height;
        this.grey = gray;
        this.multiScan = multipass;
        if (refuseHeader == 2) {
            throw new IllegalStateException("header refused");
        }
        if (refuseHeader == 1 || (refuseOver >= 0 && (long) width * height > refuseOver)) {
            return false;
        }
        if ((long) width * height * (gray ? 1 : 3) <= 64L * 1024 * 1024) {
            pixels = new byte[width * height * (gray ? 1 : 3)];
        }
        return true;
    }

    private boolean row(int y, int length) {
        if (y == 0) {
            passes++;
            lastRows = 0;
        } else if (y != last + 1) {
            inOrder = false;
        }
        if (y < 0 || y >= height) {
            inOrder = false;
        }
        if (length != width) {
            badRowLength = true;
        }
        last = y;
        rows++;
        lastRows++;
        if (throwInPixels) {
            throw new IllegalStateException("row refused");
        }
        return stopAfter < 0 || rows < stopAfter;
    }

    public boolean sendPixels(byte row[], int y) {
        if (pixels != null && y >= 0 && y < height) {
            System.arraycopy(row, 0, pixels, y * width, width);
        }
        return row(y, row.length);
    }

    public boolean sendPixels(int row[], int y) {
        if (pixels != null && y >= 0 && y < height) {
            int at = y * width * 3;
            for (int x = 0; x < width; x++) {
                int p = row[x];
                if ((p & 0xff000000) != 0) {
                    topBits = true;
                }
                pixels[at++] = (byte) (p >> 16);
                pixels[at++] = (byte) (p >> 8);
                pixels[at++] = (byte) p;
            }
        }
        return row(y, row.length);
    }

    /* Decodes the stream through a buffer of that length. */
    public void decode(InputStream in, byte buffer[]) throws IOException {
        readImage(in, buffer);
    }
}
