package java.io;

/** Collects written bytes in an array that grows as needed. */
public class ByteArrayOutputStream extends OutputStream {
    protected byte[] buf;
    protected int count;

    public ByteArrayOutputStream() {
        this(32);
    }

    public ByteArrayOutputStream(int size) {
        if (size < 0) {
            throw new IllegalArgumentException("negative initial size");
        }
        buf = new byte[size];
    }

    private void room(int more) {
        if (count + more > buf.length) {
            byte[] bigger = new byte[Math.max(buf.length * 2, count + more)];
            System.arraycopy(buf, 0, bigger, 0, count);
            buf = bigger;
        }
    }

    public synchronized void write(int b) {
        room(1);
        buf[count++] = (byte) b;
    }

    public synchronized void write(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        room(len);
        System.arraycopy(b, off, buf, count, len);
        count += len;
    }

    public synchronized void writeTo(OutputStream out) throws IOException {
        out.write(buf, 0, count);
    }

    public synchronized void reset() {
        count = 0;
    }

    public synchronized byte[] toByteArray() {
        byte[] copy = new byte[count];
        System.arraycopy(buf, 0, copy, 0, count);
        return copy;
    }

    public int size() {
        return count;
    }

    /** The bytes as characters of the same values (ISO 8859-1). */
    public String toString() {
        return toString(0);
    }

    /** The bytes decoded in the named encoding. */
    public synchronized String toString(String enc) throws UnsupportedEncodingException {
        return new String(buf, 0, count, enc);
    }

    /** Each byte as the low half of a character whose high half is hibyte. */
    public synchronized String toString(int hibyte) {
        return new String(buf, hibyte, 0, count);
    }
}
