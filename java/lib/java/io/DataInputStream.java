package java.io;

/** Reads Java's primitive values and modified UTF-8 texts from a byte stream. */
public class DataInputStream extends FilterInputStream implements DataInput {
    /** A byte read past a CR by readLine, handed out next; -1 for none. */
    private int pushedBack = -1;

    public DataInputStream(InputStream in) {
        super(in);
    }

    public int read() throws IOException {
        if (pushedBack >= 0) {
            int c = pushedBack;
            pushedBack = -1;
            return c;
        }
        return in.read();
    }

    public final int read(byte[] b) throws IOException {
        return read(b, 0, b.length);
    }

    public final int read(byte[] b, int off, int len) throws IOException {
        if (pushedBack >= 0 && len > 0) {
            if (off < 0 || len > b.length - off) {
                throw new IndexOutOfBoundsException();
            }
            b[off] = (byte) read();
            return 1;
        }
        return in.read(b, off, len);
    }

    public final void readFully(byte[] b) throws IOException {
        readFully(b, 0, b.length);
    }

    public final void readFully(byte[] b, int off, int len) throws IOException {
        while (len > 0) {
            int got = read(b, off, len);
            if (got < 0) {
                throw new EOFException();
            }
            off += got;
            len -= got;
        }
    }

    public final int skipBytes(int n) throws IOException {
        int done = 0;
        while (done < n && read() >= 0) {
            done++;
        }
        return done;
    }

    public final boolean readBoolean() throws IOException {
        return readUnsignedByte() != 0;
    }

    public final byte readByte() throws IOException {
        return (byte) readUnsignedByte();
    }

    public final int readUnsignedByte() throws IOException {
        int c = read();
        if (c < 0) {
            throw new EOFException();
        }
        return c;
    }

    public final short readShort() throws IOException {
        return (short) DataCodec.readUnsignedShort(this);
    }

    public final int readUnsignedShort() throws IOException {
        return DataCodec.readUnsignedShort(this);
    }

    public final char readChar() throws IOException {
        return (char) DataCodec.readUnsignedShort(this);
    }

    public final int readInt() throws IOException {
        return DataCodec.readInt(this);
    }

    public final long readLong() throws IOException {
        return DataCodec.readLong(this);
    }

    public final float readFloat() throws IOException {
        return Float.intBitsToFloat(readInt());
    }

    public final double readDouble() throws IOException {
        return Double.longBitsToDouble(readLong());
    }

    public final String readLine() throws IOException {
        return DataCodec.readLine(new DataCodec.LineSource() {
            public int next() throws IOException {
                return read();
            }

            public void dropLineFeed() throws IOException {
                int c = read();
                if (c != '\n' && c >= 0) {
                    pushedBack = c;
                }
            }
        });
    }

    public final String readUTF() throws IOException {
        return DataCodec.readUTF(this);
    }

    public static final String readUTF(DataInput in) throws IOException {
        return DataCodec.readUTF(in);
    }

    public int available() throws IOException {
        return in.available() + (pushedBack >= 0 ? 1 : 0);
    }
}
