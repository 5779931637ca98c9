package java.io;

/**
 * A source of bytes.  Subclasses give read(); the array forms read byte by
 * byte through it unless a subclass does better, and stop early at the end
 * of the input.
 */
public abstract class InputStream {
    public abstract int read() throws IOException;

    public int read(byte[] b) throws IOException {
        return read(b, 0, b.length);
    }

    /** Up to len bytes into b from off: the count, or -1 at the end. */
    public int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int c = read();
        if (c == -1) {
            return -1;
        }
        b[off] = (byte) c;
        int n = 1;
        while (n < len) {
            c = read();
            if (c == -1) {
                break;
            }
            b[off + n++] = (byte) c;
        }
        return n;
    }

    /** Reads and drops up to n bytes: how many were dropped. */
    public long skip(long n) throws IOException {
        long left = n;
        byte[] buffer = new byte[(int) Math.min(2048, Math.max(n, 0))];
        while (left > 0) {
            int got = read(buffer, 0, (int) Math.min(buffer.length, left));
            if (got < 0) {
                break;
            }
            left -= got;
        }
        return n > 0 ? n - left : 0;
    }

    public int available() throws IOException {
        return 0;
    }

    public void close() throws IOException {
    }

    public synchronized void mark(int readlimit) {
    }

    public synchronized void reset() throws IOException {
        throw new IOException("mark/reset not supported");
    }

    public boolean markSupported() {
        return false;
    }
}
