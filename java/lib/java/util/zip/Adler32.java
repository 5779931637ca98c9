package java.util.zip;

/** The Adler-32 of the bytes fed (the checksum of zlib streams). */
public class Adler32 implements Checksum {
    private int adler = 1;

    public Adler32() {
    }

    public void update(int b) {
        updateByte(b);
    }

    public void update(byte[] b, int off, int len) {
        updateBytes(b, off, len);
    }

    public void update(byte[] b) {
        updateBytes(b, 0, b.length);
    }

    public void reset() {
        adler = 1;
    }

    public long getValue() {
        return (long) adler & 0xFFFFFFFFL;
    }

    private native void updateBytes(byte[] b, int off, int len);

    private native void updateByte(int b);
}
