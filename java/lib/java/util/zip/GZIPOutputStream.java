package java.util.zip;

import java.io.IOException;
import java.io.OutputStream;

/** Writes one gzip member: header, deflate data, CRC-32 and length. */
public class GZIPOutputStream extends DeflaterOutputStream {
    // Magic, deflate, no flags, no time, no extra flags, unknown system.
    private static final byte[] HEADER = { 0x1f, (byte) 0x8b, 8, 0, 0, 0, 0, 0, 0, (byte) 0xff };

    protected CRC32 crc = new CRC32();
    private boolean trailerWritten;

    public GZIPOutputStream(OutputStream out, int size) throws IOException {
        super(out, new Deflater(Deflater.DEFAULT_COMPRESSION, true), size);
        out.write(HEADER, 0, HEADER.length);
    }

    public GZIPOutputStream(OutputStream out) throws IOException {
        this(out, 512);
    }

    public synchronized void write(byte[] b, int off, int len) throws IOException {
        super.write(b, off, len);
        if (len > 0) {
            crc.update(b, off, len);
        }
    }

    public void finish() throws IOException {
        super.finish();
        if (trailerWritten) {
            return;
        }
        trailerWritten = true;
        byte[] trailer = new byte[8];
        putInt(trailer, 0, (int) crc.getValue());
        putInt(trailer, 4, def.getTotalIn());
        out.write(trailer, 0, trailer.length);
    }

    private static void putInt(byte[] b, int at, int value) {
        for (int i = 0; i < 4; i++) {
            b[at + i] = (byte) (value >> (8 * i));
        }
    }
}
