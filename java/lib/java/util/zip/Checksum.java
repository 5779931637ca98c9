package java.util.zip;

/** A running checksum over the bytes fed to it. */
public interface Checksum {
    /** Feeds the low 8 bits of b. */
    void update(int b);

    void update(byte[] b, int off, int len);

    long getValue();

    void reset();
}
