package java.util.zip;

/** The check every byte range handed to this package passes. */
final class Ranges {
    private Ranges() {
    }

    /** NullPointerException for a null array; ArrayIndexOutOfBoundsException
     * unless [off, off + len) lies in it. */
    static void check(byte[] b, int off, int len) {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }
}
