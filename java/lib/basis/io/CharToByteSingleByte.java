package basis.io;

/**
 * Characters to the bytes of a one-byte encoding: ASCII as it is, the
 * others through the table of its ByteToChar converter (bytes 128 to 255),
 * the table's characters sorted, each with its byte, searched by halves.
 */
public abstract class CharToByteSingleByte extends CharToByteTable {
    private final char[] chars;
    private final byte[] bytes;

    protected CharToByteSingleByte(String encoding, String table) {
        super(encoding);
        char[] c = new char[128];
        byte[] b = new byte[128];
        int n = 0;
        for (int i = 0; i < 128; i++) {
            char ch = table.charAt(i);
            if (ch == '\uFFFD') {
                continue;
            }
            int at = n++;
            for (; at > 0 && c[at - 1] > ch; at--) {
                c[at] = c[at - 1];
                b[at] = b[at - 1];
            }
            c[at] = ch;
            b[at] = (byte) (0x80 + i);
        }
        chars = new char[n];
        bytes = new byte[n];
        for (int i = 0; i < n; i++) {
            chars[i] = c[i];
            bytes[i] = b[i];
        }
    }

    /** The byte of c (as an int, 0 to 255), or -1. */
    protected int codeOf(char c) {
        if (c < 0x80) {
            return c;
        }
        int at = indexOf(c);
        return at < 0 ? -1 : bytes[at] & 0xFF;
    }

    /** The index of c among the table's characters, or -1. */
    private int indexOf(char c) {
        int low = 0;
        int high = chars.length - 1;
        while (low <= high) {
            int middle = (low + high) >>> 1;
            if (chars[middle] < c) {
                low = middle + 1;
            } else if (chars[middle] > c) {
                high = middle - 1;
            } else {
                return middle;
            }
        }
        return -1;
    }

    public int getMaxBytesPerChar() {
        return 1;
    }
}
