package java.io;

/** Reads its reader a buffer at a time, and reads lines (ended by LF, CR or CR LF). */
public class BufferedReader extends Reader {
    private Reader in;
    private char[] buf;
    private int pos;
    private int count;
    /** Set after a CR ended a line: an LF next is part of that end. */
    private boolean skipLineFeed;

    public BufferedReader(Reader in) {
        this(in, 4096);
    }

    public BufferedReader(Reader in, int size) {
        super(in);
        if (size <= 0) {
            throw new IllegalArgumentException("Buffer size <= 0");
        }
        this.in = in;
        buf = new char[size];
    }

    private void open() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }

    /** Reads more when the buffer is used up: false at the end. */
    private boolean fill() throws IOException {
        while (pos >= count) {
            int n = in.read(buf, 0, buf.length);
            if (n < 0) {
                return false;
            }
            pos = 0;
            count = n;
            if (skipLineFeed && n > 0) {
                skipLineFeed = false;
                if (buf[0] == '\n') {
                    pos = 1;
                }
            }
        }
        return true;
    }

    public int read() throws IOException {
        synchronized (lock) {
            open();
            if (!fill()) {
                return -1;
            }
            skipLineFeed = false;
            return buf[pos++];
        }
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            open();
            if (!wanted(cbuf, off, len)) {
                return 0;
            }
            if (!fill()) {
                return -1;
            }
            skipLineFeed = false;
            int n = Math.min(len, count - pos);
            System.arraycopy(buf, pos, cbuf, off, n);
            pos += n;
            return n;
        }
    }

    /** The next line without its end, or null at the end of the input. */
    public String readLine() throws IOException {
        synchronized (lock) {
            open();
            char[] line = null;
            int length = 0;
            for (;;) {
                if (!fill()) {
                    return line == null ? null : new String(line, 0, length);
                }
                int start = pos;
                while (pos < count && buf[pos] != '\n' && buf[pos] != '\r') {
                    pos++;
                }
                int n = pos - start;
                if (line == null) {
                    line = new char[Math.max(n, 80)];
                } else if (length + n > line.length) {
                    char[] bigger = new char[Math.max(line.length * 2, length + n)];
                    System.arraycopy(line, 0, bigger, 0, length);
                    line = bigger;
                }
                System.arraycopy(buf, start, line, length, n);
                length += n;
                if (pos < count) {
                    char end = buf[pos++];
                    if (end == '\r') {
                        if (pos < count) {
                            if (buf[pos] == '\n') {
                                pos++;
                            }
                        } else {
                            skipLineFeed = true;
                        }
                    }
                    return new String(line, 0, length);
                }
            }
        }
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            open();
            return pos < count || in.ready();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (in != null) {
                in.close();
                in = null;
            }
        }
    }
}
