package java.io;

/**
 * The big-endian and modified UTF-8 forms that DataInputStream,
 * DataOutputStream and RandomAccessFile share, over their byte reads and
 * writes: every multi-byte value ends with EOFException when the input
 * ends inside it.
 */
final class DataCodec {
    private DataCodec() {
    }

    static int readUnsignedShort(DataInput in) throws IOException {
        int high = in.readUnsignedByte();
        return high << 8 | in.readUnsignedByte();
    }

    static int readInt(DataInput in) throws IOException {
        int high = readUnsignedShort(in);
        return high << 16 | readUnsignedShort(in);
    }

    static long readLong(DataInput in) throws IOException {
        long high = readInt(in);
        return high << 32 | (readInt(in) & 0xFFFFFFFFL);
    }

    static String readUTF(DataInput in) throws IOException {
        int length = readUnsignedShort(in);
        byte[] b = new byte[length];
        in.readFully(b, 0, length);
        char[] chars = new char[length];
        int n = 0;
        for (int i = 0; i < length;) {
            int c = b[i++] & 0xFF;
            if (c < 0x80) {
                chars[n++] = (char) c;
            } else if ((c & 0xE0) == 0xC0 && i < length && (b[i] & 0xC0) == 0x80) {
                chars[n++] = (char) ((c & 0x1F) << 6 | (b[i++] & 0x3F));
            } else if ((c & 0xF0) == 0xE0 && i + 1 < length && (b[i] & 0xC0) == 0x80
                    && (b[i + 1] & 0xC0) == 0x80) {
                chars[n++] = (char) ((c & 0x0F) << 12 | (b[i] & 0x3F) << 6 | (b[i + 1] & 0x3F));
                i += 2;
            } else {
                throw new UTFDataFormatException();
            }
        }
        return new String(chars, 0, n);
    }

    static void writeShort(DataOutput out, int v) throws IOException {
        out.write(v >>> 8);
        out.write(v);
    }

    static void writeInt(DataOutput out, int v) throws IOException {
        writeShort(out, v >>> 16);
        writeShort(out, v);
    }

    static void writeLong(DataOutput out, long v) throws IOException {
        writeInt(out, (int) (v >>> 32));
        writeInt(out, (int) v);
    }

    static void writeBytes(DataOutput out, String s) throws IOException {
        int length = s.length();
        byte[] b = new byte[length];
        for (int i = 0; i < length; i++) {
            b[i] = (byte) s.charAt(i);
        }
        out.write(b, 0, length);
    }

    static void writeChars(DataOutput out, String s) throws IOException {
        int length = s.length();
        byte[] b = new byte[length * 2];
        for (int i = 0; i < length; i++) {
            char c = s.charAt(i);
            b[2 * i] = (byte) (c >>> 8);
            b[2 * i + 1] = (byte) c;
        }
        out.write(b, 0, b.length);
    }

    /** The text as a length word and modified UTF-8 (a zero char as two bytes). */
    static void writeUTF(DataOutput out, String s) throws IOException {
        int length = s.length();
        int size = 0;
        for (int i = 0; i < length; i++) {
            char c = s.charAt(i);
            size += c >= 1 && c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        if (size > 65535) {
            throw new UTFDataFormatException();
        }
        byte[] b = new byte[size + 2];
        b[0] = (byte) (size >>> 8);
        b[1] = (byte) size;
        int n = 2;
        for (int i = 0; i < length; i++) {
            char c = s.charAt(i);
            if (c >= 1 && c < 0x80) {
                b[n++] = (byte) c;
            } else if (c < 0x800) {
                b[n++] = (byte) (0xC0 | c >> 6);
                b[n++] = (byte) (0x80 | c & 0x3F);
            } else {
                b[n++] = (byte) (0xE0 | c >> 12);
                b[n++] = (byte) (0x80 | c >> 6 & 0x3F);
                b[n++] = (byte) (0x80 | c & 0x3F);
            }
        }
        out.write(b, 0, n);
    }

    /** Fills b[off, off + len) from in, or EOFException. */
    static void readFully(InputStream in, byte[] b, int off, int len) throws IOException {
        if (len < 0) {
            throw new IndexOutOfBoundsException();
        }
        while (len > 0) {
            int got = in.read(b, off, len);
            if (got < 0) {
                throw new EOFException();
            }
            off += got;
            len -= got;
        }
    }

    /** The line's text without its end (LF, CR or CR LF); null at the end of the input. */
    static String readLine(LineSource source) throws IOException {
        char[] chars = new char[80];
        int n = 0;
        int c = source.next();
        if (c < 0) {
            return null;
        }
        while (c >= 0 && c != '\n') {
            if (c == '\r') {
                source.dropLineFeed();
                break;
            }
            if (n == chars.length) {
                char[] bigger = new char[n * 2];
                System.arraycopy(chars, 0, bigger, 0, n);
                chars = bigger;
            }
            chars[n++] = (char) c;
            c = source.next();
        }
        return new String(chars, 0, n);
    }

    /** Where readLine takes its bytes: the next one (-1 at the end), and
     * a way to drop an LF that follows a CR. */
    interface LineSource {
        int next() throws IOException;

        void dropLineFeed() throws IOException;
    }
}
