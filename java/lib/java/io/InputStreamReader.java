package java.io;

import basis.io.ByteToCharConverter;

/**
 * Reads the characters of a byte stream in an encoding: the platform
 * encoding (file.encoding) unless one is named; 8859_1 when this library
 * has no converter for the platform's.  The bytes are read a buffer at a
 * time and decoded into a buffer of characters that the reads empty; a
 * character whose bytes a buffer cut is finished by the next one, and one
 * the stream's end cut is U+FFFD.
 */
public class InputStreamReader extends Reader {
    private InputStream in;
    private final ByteToCharConverter converter;
    private final byte[] bytes = new byte[1024];
    /** Decoded and not yet read: chars[charAt, charEnd).  One more than the
     *  bytes' worth, for the character a converter held from the last buffer. */
    private final char[] chars;
    private int charAt;
    private int charEnd;

    public InputStreamReader(InputStream in) {
        this(in, ByteToCharConverter.getDefault());
    }

    public InputStreamReader(InputStream in, String enc) throws UnsupportedEncodingException {
        this(in, ByteToCharConverter.getConverter(enc));
    }

    private InputStreamReader(InputStream in, ByteToCharConverter converter) {
        super(in);
        this.in = in;
        this.converter = converter;
        chars = new char[bytes.length * converter.getMaxCharsPerByte() + 1];
    }

    public String getEncoding() {
        return converter.getCharacterEncoding();
    }

    private void open() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            open();
            if (!wanted(cbuf, off, len)) {
                return 0;
            }
            while (charAt == charEnd) {
                if (!fill()) {
                    return -1;
                }
            }
            int n = Math.min(len, charEnd - charAt);
            System.arraycopy(chars, charAt, cbuf, off, n);
            charAt += n;
            return n;
        }
    }

    /** Decodes the stream's next bytes (perhaps into no character yet): false at its end. */
    private boolean fill() throws IOException {
        int n = in.read(bytes, 0, bytes.length);
        charAt = 0;
        charEnd = n < 0 ? converter.flush(chars, 0, chars.length)
                : converter.convert(bytes, 0, n, chars, 0, chars.length);
        return n >= 0 || charEnd > 0;
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            open();
            return charAt < charEnd || in.available() > 0;
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (in != null) {
                in.close();
                in = null;
            }
        }
    }
}
