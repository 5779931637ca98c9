package java.io;

/** Reads its stream a buffer at a time; supports mark and reset within the mark's limit. */
public class BufferedInputStream extends FilterInputStream {
    protected byte[] buf;
    protected int count;
    protected int pos;
    protected int markpos = -1;
    protected int marklimit;

    public BufferedInputStream(InputStream in) {
        this(in, 2048);
    }

    public BufferedInputStream(InputStream in, int size) {
        super(in);
        if (size <= 0) {
            throw new IllegalArgumentException("buffer size <= 0");
        }
        buf = new byte[size];
    }

    /** Reads more into the buffer, keeping the marked bytes: false at the end. */
    private boolean fill() throws IOException {
        if (markpos < 0) {
            pos = 0;
            count = 0;
        } else if (pos >= buf.length) {
            if (markpos > 0) {
                int kept = pos - markpos;
                System.arraycopy(buf, markpos, buf, 0, kept);
                pos = kept;
                count = kept;
                markpos = 0;
            } else if (buf.length < marklimit) {
                byte[] bigger = new byte[Math.min(buf.length * 2, marklimit)];
                System.arraycopy(buf, 0, bigger, 0, pos);
                buf = bigger;
            } else {
                markpos = -1;
                pos = 0;
                count = 0;
            }
        }
        int n = in.read(buf, pos, buf.length - pos);
        if (n > 0) {
            count = pos + n;
        }
        return n > 0;
    }

    public synchronized int read() throws IOException {
        if (pos >= count && !fill()) {
            return -1;
        }
        return buf[pos++] & 0xFF;
    }

    public synchronized int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        if (pos >= count) {
            if (len >= buf.length && markpos < 0) {
                return in.read(b, off, len);
            }
            if (!fill()) {
                return -1;
            }
        }
        int n = Math.min(len, count - pos);
        System.arraycopy(buf, pos, b, off, n);
        pos += n;
        return n;
    }

    public synchronized long skip(long n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        if (pos >= count) {
            if (markpos < 0) {
                return in.skip(n);
            }
            if (!fill()) {
                return 0;
            }
        }
        long k = Math.min(n, count - pos);
        pos += (int) k;
        return k;
    }

    public synchronized int available() throws IOException {
        return count - pos + in.available();
    }

    public synchronized void mark(int readlimit) {
        marklimit = readlimit;
        markpos = pos;
    }

    public synchronized void reset() throws IOException {
        if (markpos < 0) {
            throw new IOException("Resetting to invalid mark");
        }
        pos = markpos;
    }

    public boolean markSupported() {
        return true;
    }
}
