package java.util.zip;

/** The CRC-32 of the bytes fed (the checksum of zip and gzip files). */
public class CRC32 implements Checksum {
    private int crc;

    public CRC32() {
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
        crc = 0;
    }

    public long getValue() {
        return (long) crc & 0xFFFFFFFFL;
    }

    private native void updateBytes(byte[] b, int off, int len);

    private native void updateByte(int b);
}
