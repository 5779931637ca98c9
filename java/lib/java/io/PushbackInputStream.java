package java.io;

/**
 * A stream that can take bytes back: unread puts them in front of what
 * follows, up to the buffer's size.  The bytes taken back are buf[pos,
 * buf.length), read from pos on.
 */
public class PushbackInputStream extends FilterInputStream {
    protected byte[] buf;
    protected int pos;

    public PushbackInputStream(InputStream in, int size) {
        super(in);
        if (size <= 0) {
            throw new IllegalArgumentException("size <= 0");
        }
        buf = new byte[size];
        pos = size;
    }

    public PushbackInputStream(InputStream in) {
        this(in, 1);
    }

    public int read() throws IOException {
        return pos < buf.length ? buf[pos++] & 0xFF : super.read();
    }

    /** The bytes taken back first, then what the stream gives. */
    public int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int n = Math.min(len, buf.length - pos);
        System.arraycopy(buf, pos, b, off, n);
        pos += n;
        if (n < len) {
            int more = super.read(b, off + n, len - n);
            if (more < 0) {
                return n == 0 ? -1 : n;
            }
            n += more;
        }
        return n;
    }

    public void unread(int b) throws IOException {
        unreadRoom(1);
        buf[--pos] = (byte) b;
    }

    /** Takes back b[off, off + len), to be read again in that order. */
    public void unread(byte[] b, int off, int len) throws IOException {
        unreadRoom(len);
        pos -= len;
        System.arraycopy(b, off, buf, pos, len);
    }

    public void unread(byte[] b) throws IOException {
        unread(b, 0, b.length);
    }

    private void unreadRoom(int n) throws IOException {
        if (n > pos) {
            throw new IOException("Push back buffer is full");
        }
    }

    public int available() throws IOException {
        return buf.length - pos + super.available();
    }

    /** Skips the bytes taken back first. */
    public long skip(long n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        int back = (int) Math.min(n, buf.length - pos);
        pos += back;
        return back < n ? back + super.skip(n - back) : back;
    }

    public boolean markSupported() {
        return false;
    }
}
