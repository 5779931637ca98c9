package java.io;

/** Reads the characters of an array, [offset, offset + length) of it; marks may go anywhere back. */
public class CharArrayReader extends Reader {
    protected char[] buf;
    protected int pos;
    protected int markedPos;
    /** One past the last character to read. */
    protected int count;

    public CharArrayReader(char[] buf) {
        this(buf, 0, buf.length);
    }

    public CharArrayReader(char[] buf, int offset, int length) {
        if (offset < 0 || length < 0 || offset > buf.length || offset + length < 0) {
            throw new IllegalArgumentException();
        }
        this.buf = buf;
        pos = offset;
        markedPos = offset;
        count = Math.min(offset + length, buf.length);
    }

    private void open() throws IOException {
        if (buf == null) {
            throw new IOException("Stream closed");
        }
    }

    public int read() throws IOException {
        synchronized (lock) {
            open();
            return pos < count ? buf[pos++] : -1;
        }
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            open();
            if (!wanted(cbuf, off, len)) {
                return 0;
            }
            if (pos >= count) {
                return -1;
            }
            int n = Math.min(len, count - pos);
            System.arraycopy(buf, pos, cbuf, off, n);
            pos += n;
            return n;
        }
    }

    public long skip(long n) throws IOException {
        synchronized (lock) {
            open();
            if (n < 0) {
                throw new IllegalArgumentException("skip value is negative");
            }
            long skipped = Math.min(n, count - pos);
            pos += (int) skipped;
            return skipped;
        }
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            open();
            return true;
        }
    }

    public boolean markSupported() {
        return true;
    }

    /** Marks the position; the limit does not matter, as the array stays. */
    public void mark(int readAheadLimit) throws IOException {
        synchronized (lock) {
            open();
            markedPos = pos;
        }
    }

    public void reset() throws IOException {
        synchronized (lock) {
            open();
            pos = markedPos;
        }
    }

    public void close() {
        buf = null;
    }
}
