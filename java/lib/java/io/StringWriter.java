package java.io;

/** Collects written characters in a StringBuffer. */
public class StringWriter extends Writer {
    private final StringBuffer buf;

    public StringWriter() {
        this(16);
    }

    public StringWriter(int initialSize) {
        if (initialSize < 0) {
            throw new IllegalArgumentException("Negative buffer size");
        }
        buf = new StringBuffer(initialSize);
        lock = buf;
    }

    public void write(int c) {
        buf.append((char) c);
    }

    public void write(char[] c, int off, int len) {
        if (off < 0 || len < 0 || len > c.length - off) {
            throw new IndexOutOfBoundsException();
        }
        buf.append(c, off, len);
    }

    public void write(String s) {
        buf.append(s);
    }

    public void write(String s, int off, int len) {
        buf.append(s.substring(off, off + len));
    }

    /** The characters written, as one string. */
    public String toString() {
        return buf.toString();
    }

    /** The buffer itself, which later writes go on filling. */
    public StringBuffer getBuffer() {
        return buf;
    }

    public void flush() {
    }

    public void close() throws IOException {
    }
}
