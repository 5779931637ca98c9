package java.io;

import basis.io.ByteToCharConverter;

/**
 * Reads the characters of a byte stream in an encoding: the platform
 * encoding (file.encoding) unless one is named.  Without a converter for
 * the platform encoding each byte is the character of its value.
 */
public class InputStreamReader extends Reader {
    private InputStream in;
    private ByteToCharConverter converter;
    private byte[] bytes = new byte[1024];

    public InputStreamReader(InputStream in) {
        super(in);
        this.in = in;
        try {
            converter = ByteToCharConverter.getConverter(System.getProperty("file.encoding", "8859_1"));
        } catch (UnsupportedEncodingException e) {
            converter = null;
        }
    }

    public InputStreamReader(InputStream in, String enc) throws UnsupportedEncodingException {
        super(in);
        this.in = in;
        converter = ByteToCharConverter.getConverter(enc);
    }

    public String getEncoding() {
        return converter == null ? "8859_1" : converter.getCharacterEncoding();
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            if (in == null) {
                throw new IOException("Stream closed");
            }
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            if (len == 0) {
                return 0;
            }
            int perByte = converter == null ? 1 : converter.getMaxCharsPerByte();
            int n = in.read(bytes, 0, Math.max(1, Math.min(bytes.length, len / perByte)));
            if (n < 0) {
                return -1;
            }
            if (converter == null) {
                for (int i = 0; i < n; i++) {
                    cbuf[off + i] = (char) (bytes[i] & 0xFF);
                }
                return n;
            }
            char[] chars = new char[n * perByte];
            int made = converter.convert(bytes, 0, n, chars, 0, chars.length);
            System.arraycopy(chars, 0, cbuf, off, made);
            return made;
        }
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            if (in == null) {
                throw new IOException("Stream closed");
            }
            return in.available() > 0;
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
