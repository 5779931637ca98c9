package java.io;

import basis.io.CharToByteConverter;

/**
 * Writes characters to a byte stream in an encoding: the platform
 * encoding (file.encoding) unless one is named; 8859_1 when this library
 * has no converter for the platform's.  Each write reaches the stream
 * in one write, but for the first half of a surrogate pair that ends it,
 * which waits for its second half (close writes it alone).
 */
public class OutputStreamWriter extends Writer {
    /** The longest write whose bytes the writer's own array takes. */
    private static final int CHUNK = 1024;

    private OutputStream out;
    private final CharToByteConverter converter;
    /** A chunk's bytes, with room for a character the converter kept. */
    private final byte[] bytes;

    public OutputStreamWriter(OutputStream out) {
        this(out, CharToByteConverter.getDefault());
    }

    public OutputStreamWriter(OutputStream out, String enc) throws UnsupportedEncodingException {
        this(out, CharToByteConverter.getConverter(enc));
    }

    private OutputStreamWriter(OutputStream out, CharToByteConverter converter) {
        super(out);
        this.out = out;
        this.converter = converter;
        bytes = new byte[(CHUNK + 1) * converter.getMaxBytesPerChar()];
    }

    public String getEncoding() {
        return converter.getCharacterEncoding();
    }

    private void open() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            open();
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            byte[] b = len <= CHUNK ? bytes : new byte[(len + 1) * converter.getMaxBytesPerChar()];
            out.write(b, 0, converter.convert(cbuf, off, off + len, b, 0, b.length));
        }
    }

    public void flush() throws IOException {
        synchronized (lock) {
            open();
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (out != null) {
                out.write(bytes, 0, converter.flush(bytes, 0, bytes.length));
                out.flush();
                out.close();
                out = null;
            }
        }
    }
}
