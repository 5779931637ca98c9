package jp;

import java.io.ByteArrayInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;

/* The streams the checks decode from: a file's bytes, one byte a read,
 * a stream that says nothing is available, one that trickles, one that
 * throws after some bytes, and one that claims more than it read. */
public class Streams {
    public static byte[] read(String name) throws IOException {
        FileInputStream in = new FileInputStream(name);
        byte data[] = new byte[in.available()];
        int at = 0;
        while (at < data.length) {
            int n = in.read(data, at, data.length - at);
            if (n < 0) {
                break;
            }
            at += n;
        }
        in.close();
        return data;
    }

    /* At most one byte for each read. */
    public static class OneByte extends ByteArrayInputStream {
        public OneByte(byte data[]) {
            super(data);
        }

        public synchronized int read(byte b[], int off, int len) {
            return super.read(b, off, len < 1 ? len : 1);
        }
    }

    /* available() is always 0. */
    public static class Unannounced extends ByteArrayInputStream {
        public Unannounced(byte data[]) {
            super(data);
        }

        public synchronized int available() {
            return 0;
        }
    }

    /* At most `step` bytes for each read, and no more said to be there. */
    public static class Trickle extends ByteArrayInputStream {
        private final int step;

        public Trickle(byte data[], int step) {
            super(data);
            this.step = step;
        }

        public synchronized int read(byte b[], int off, int len) {
            return super.read(b, off, Math.min(len, step));
        }

        public synchronized int available() {
            return Math.min(step, super.available());
        }
    }

    /* Throws IOException("stream broke") once `good` bytes were read. */
    public static class Breaking extends InputStream {
        private final byte data[];
        private final int good;
        private int at;

        public Breaking(byte data[], int good) {
            this.data = data;
            this.good = good;
        }

        public int read() throws IOException {
            byte one[] = new byte[1];
            return read(one, 0, 1) < 0 ? -1 : one[0] & 0xff;
        }

        public int read(byte b[], int off, int len) throws IOException {
            if (at >= good) {
                throw new IOException("stream broke");
            }
            int n = Math.min(len, Math.min(good, data.length) - at);
            System.arraycopy(data, at, b, off, n);
            at += n;
            return n;
        }

        public int available() {
            return Math.max(0, Math.min(good, data.length) - at);
        }
    }

    /* Answers more bytes than it was asked for, and 0 for ever at its end. */
    public static class Boastful extends ByteArrayInputStream {
        public Boastful(byte data[]) {
            super(data);
        }

        public synchronized int read(byte b[], int off, int len) {
            int n = super.read(b, off, len);
            return n < 0 ? 0 : n + 1000;
        }
    }
}
