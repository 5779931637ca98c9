package java.util.zip;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;

/** Reads one member of a gzip file, checking its CRC-32 and length. */
public class GZIPInputStream extends InflaterInputStream {
    public static final int GZIP_MAGIC = 0x8b1f;

    private static final int FHCRC = 2;
    private static final int FEXTRA = 4;
    private static final int FNAME = 8;
    private static final int FCOMMENT = 16;

    protected CRC32 crc = new CRC32();
    protected boolean eos;

    public GZIPInputStream(InputStream in, int size) throws IOException {
        super(in, new Inflater(true), size);
        readHeader();
    }

    public GZIPInputStream(InputStream in) throws IOException {
        this(in, 512);
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (eos) {
            return -1;
        }
        int n = super.read(b, off, len);
        if (n == -1) {
            readTrailer();
            eos = true;
        } else {
            crc.update(b, off, n);
        }
        return n;
    }

    public void close() throws IOException {
        inf.end();
        in.close();
        eos = true;
    }

    private void readHeader() throws IOException {
        CheckedBytes header = new CheckedBytes();
        if (header.u16() != GZIP_MAGIC) {
            throw new ZipException("Not in GZIP format");
        }
        if (header.u8() != Deflater.DEFLATED) {
            throw new ZipException("Unsupported compression method");
        }
        int flags = header.u8();
        header.skip(6);
        if ((flags & FEXTRA) != 0) {
            header.skip(header.u16());
        }
        if ((flags & FNAME) != 0) {
            header.skipText();
        }
        if ((flags & FCOMMENT) != 0) {
            header.skipText();
        }
        if ((flags & FHCRC) != 0) {
            int expected = (int) header.crc.getValue() & 0xFFFF;
            if (header.u16() != expected) {
                throw new ZipException("Corrupt GZIP header");
            }
        }
    }

    // The trailer's CRC-32 and length (mod 2^32) of the data read.
    private void readTrailer() throws IOException {
        CheckedBytes trailer = new CheckedBytes();
        long value = trailer.u32();
        long size = trailer.u32();
        if (value != crc.getValue() || size != ((long) inf.getTotalOut() & 0xFFFFFFFFL)) {
            throw new ZipException("Corrupt GZIP trailer");
        }
    }

    // Reads header and trailer bytes: first what the inflater left of its
    // input, then the stream below; a running CRC-32 for the header check.
    private class CheckedBytes {
        CRC32 crc = new CRC32();

        int u8() throws IOException {
            int b;
            int left = inf.getRemaining();
            if (left > 0) {
                b = buf[len - left] & 0xFF;
                inf.setInput(buf, len - left + 1, left - 1);
            } else {
                b = in.read();
                if (b == -1) {
                    throw new EOFException("Unexpected end of GZIP input stream");
                }
            }
            crc.update(b);
            return b;
        }

        int u16() throws IOException {
            return u8() | (u8() << 8);
        }

        long u32() throws IOException {
            return ((long) u16() | ((long) u16() << 16)) & 0xFFFFFFFFL;
        }

        void skip(int n) throws IOException {
            for (int i = 0; i < n; i++) {
                u8();
            }
        }

        void skipText() throws IOException {
            while (u8() != 0) {
            }
        }
    }
}
