package java.io;

/** Collects characters in a buffer and hands them on when it is full or flushed. */
public class BufferedWriter extends Writer {
    private Writer out;
    private char[] buf;
    private int count;

    public BufferedWriter(Writer out) {
        this(out, 4096);
    }

    public BufferedWriter(Writer out, int size) {
        super(out);
        if (size <= 0) {
            throw new IllegalArgumentException("Buffer size <= 0");
        }
        this.out = out;
        buf = new char[size];
    }

    private void open() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }

    private void flushBuffer() throws IOException {
        if (count > 0) {
            out.write(buf, 0, count);
            count = 0;
        }
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            open();
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            if (len >= buf.length) {
                flushBuffer();
                out.write(cbuf, off, len);
                return;
            }
            if (len > buf.length - count) {
                flushBuffer();
            }
            System.arraycopy(cbuf, off, buf, count, len);
            count += len;
        }
    }

    /** Writes the platform's line separator (line.separator). */
    public void newLine() throws IOException {
        write(System.getProperty("line.separator", "\n"));
    }

    public void flush() throws IOException {
        synchronized (lock) {
            open();
            flushBuffer();
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (out != null) {
                flushBuffer();
                out.close();
                out = null;
            }
        }
    }
}
