package java.io;

/** Reads the characters of a string; marks may go anywhere back. */
public class StringReader extends Reader {
    /** The string's characters, read as an array's are. */
    private final CharArrayReader chars;

    public StringReader(String s) {
        chars = new CharArrayReader(s.toCharArray());
        lock = chars;
    }

    public int read() throws IOException {
        return chars.read();
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        return chars.read(cbuf, off, len);
    }

    public long skip(long n) throws IOException {
        return chars.skip(n);
    }

    public boolean ready() throws IOException {
        return chars.ready();
    }

    public boolean markSupported() {
        return true;
    }

    public void mark(int readAheadLimit) throws IOException {
        if (readAheadLimit < 0) {
            throw new IllegalArgumentException("Read-ahead limit < 0");
        }
        chars.mark(readAheadLimit);
    }

    public void reset() throws IOException {
        chars.reset();
    }

    public void close() {
        chars.close();
    }
}
