package java.io;

/** Writes Java's primitive values and modified UTF-8 texts to a byte stream, counting the bytes. */
public class DataOutputStream extends FilterOutputStream implements DataOutput {
    protected int written;

    public DataOutputStream(OutputStream out) {
        super(out);
    }

    public synchronized void write(int b) throws IOException {
        out.write(b);
        written++;
    }

    public synchronized void write(byte[] b, int off, int len) throws IOException {
        out.write(b, off, len);
        written += len;
    }

    public void flush() throws IOException {
        out.flush();
    }

    public final int size() {
        return written;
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
