package java.io;

import basis.io.CharToByteConverter;

/**
 * Writes characters to a byte stream in an encoding: the platform
 * encoding (file.encoding) unless one is named.  Without a converter for
 * the platform encoding each character's low byte is written.  Nothing is
 * held back: each write reaches the stream.
 */
public class OutputStreamWriter extends Writer {
    private OutputStream out;
    private CharToByteConverter converter;

    public OutputStreamWriter(OutputStream out) {
        super(out);
        this.out = out;
        try {
            converter = CharToByteConverter.getConverter(System.getProperty("file.encoding", "8859_1"));
        } catch (UnsupportedEncodingException e) {
            converter = null;
        }
    }

    public OutputStreamWriter(OutputStream out, String enc) throws UnsupportedEncodingException {
        super(out);
        this.out = out;
        converter = CharToByteConverter.getConverter(enc);
    }

    public String getEncoding() {
        return converter == null ? "8859_1" : converter.getCharacterEncoding();
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            if (out == null) {
                throw new IOException("Stream closed");
            }
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            byte[] bytes;
            int n;
            if (converter == null) {
                bytes = new byte[len];
                for (int i = 0; i < len; i++) {
                    bytes[i] = (byte) cbuf[off + i];
                }
                n = len;
            } else {
                bytes = new byte[len * converter.getMaxBytesPerChar()];
                n = converter.convert(cbuf, off, off + len, bytes, 0, bytes.length);
            }
            out.write(bytes, 0, n);
        }
    }

    public void flush() throws IOException {
        synchronized (lock) {
            if (out == null) {
                throw new IOException("Stream closed");
            }
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (out != null) {
                out.flush();
                out.close();
                out = null;
            }
        }
    }
}
