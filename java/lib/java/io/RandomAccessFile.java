package java.io;

/**
 * A file read and written at any position.  Mode "r" opens an existing
 * file for reading; "rw" opens or creates one for reading and writing.
 * Positions and lengths go up to what a 32-bit position holds.
 */
public class RandomAccessFile implements DataOutput, DataInput {
    private FileDescriptor fd;

    public RandomAccessFile(String name, String mode) throws IOException {
        boolean writable = mode.equals("rw");
        if (!writable && !mode.equals("r")) {
            throw new IllegalArgumentException("mode must be r or rw");
        }
        fd = new FileDescriptor();
        open(name, writable);
    }

    public RandomAccessFile(File file, String mode) throws IOException {
        this(file.getPath(), mode);
    }

    public final FileDescriptor getFD() throws IOException {
        if (fd != null) {
            return fd;
        }
        throw new IOException();
    }

    private native void open(String name, boolean writable) throws IOException;

    public native int read() throws IOException;

    private native int readBytes(byte[] b, int off, int len) throws IOException;

    public int read(byte[] b, int off, int len) throws IOException {
        return readBytes(b, off, len);
    }

    public int read(byte[] b) throws IOException {
        return readBytes(b, 0, b.length);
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

    public int skipBytes(int n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        long here = getFilePointer();
        long to = Math.min(here + n, length());
        seek(to);
        return (int) (to - here);
    }

    public native void write(int b) throws IOException;

    private native void writeBytes(byte[] b, int off, int len) throws IOException;

    public void write(byte[] b) throws IOException {
        writeBytes(b, 0, b.length);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        writeBytes(b, off, len);
    }

    public native long getFilePointer() throws IOException;

    public native void seek(long pos) throws IOException;

    public native long length() throws IOException;

    public native void close() throws IOException;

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
                long here = getFilePointer();
                if (read() != '\n') {
                    seek(here);
                }
            }
        });
    }

    public final String readUTF() throws IOException {
        return DataCodec.readUTF(this);
    }

    public final void writeBoolean(boolean v) throws IOException {
        write(v ? 1 : 0);
    }

    public final void writeByte(int v) throws IOException {
        write(v);
    }

    public final void writeShort(int v) throws IOException {
        DataCodec.writeShort(this, v);
    }

    public final void writeChar(int v) throws IOException {
        DataCodec.writeShort(this, v);
    }

    public final void writeInt(int v) throws IOException {
        DataCodec.writeInt(this, v);
    }

    public final void writeLong(long v) throws IOException {
        DataCodec.writeLong(this, v);
    }

    public final void writeFloat(float v) throws IOException {
        writeInt(Float.floatToIntBits(v));
    }

    public final void writeDouble(double v) throws IOException {
        writeLong(Double.doubleToLongBits(v));
    }

    public final void writeBytes(String s) throws IOException {
        DataCodec.writeBytes(this, s);
    }

    public final void writeChars(String s) throws IOException {
        DataCodec.writeChars(this, s);
    }

    public final void writeUTF(String s) throws IOException {
        DataCodec.writeUTF(this, s);
    }
}
