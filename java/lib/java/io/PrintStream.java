package java.io;

import sun.io.CharToByteConverter;

/**
 * Prints values as text.  Characters become bytes through the converter of
 * the platform encoding (file.encoding) when the library has one, else each
 * character's low byte is written; each print hands its bytes to the
 * stream in one write.  Errors are never thrown: checkError reports them.
 * With autoflush, println and a written newline byte flush the stream.
 */
public class PrintStream extends FilterOutputStream {
    private boolean autoFlush;
    private boolean trouble;
    private CharToByteConverter converter;
    private String lineSeparator;

    public PrintStream(OutputStream out) {
        this(out, false);
    }

    public PrintStream(OutputStream out, boolean autoFlush) {
        super(out);
        this.autoFlush = autoFlush;
        lineSeparator = System.getProperty("line.separator", "\n");
        try {
            converter = CharToByteConverter.getConverter(System.getProperty("file.encoding", "8859_1"));
        } catch (UnsupportedEncodingException e) {
            converter = null;
        }
    }

    public void flush() {
        try {
            out.flush();
        } catch (IOException e) {
            trouble = true;
        }
    }

    public void close() {
        try {
            out.close();
        } catch (IOException e) {
            trouble = true;
        }
    }

    /** Flushes, then tells whether any operation has failed. */
    public boolean checkError() {
        flush();
        return trouble;
    }

    protected void setError() {
        trouble = true;
    }

    public void write(int b) {
        try {
            out.write(b);
            if (b == '\n' && autoFlush) {
                out.flush();
            }
        } catch (IOException e) {
            trouble = true;
        }
    }

    public void write(byte[] b, int off, int len) {
        try {
            out.write(b, off, len);
            if (autoFlush) {
                out.flush();
            }
        } catch (IOException e) {
            trouble = true;
        }
    }

    private void writeChars(char[] chars, int length) {
        byte[] bytes;
        int n;
        if (converter == null) {
            bytes = new byte[length];
            for (int i = 0; i < length; i++) {
                bytes[i] = (byte) chars[i];
            }
            n = length;
        } else {
            bytes = new byte[length * converter.getMaxBytesPerChar()];
            try {
                n = converter.convert(chars, 0, length, bytes, 0, bytes.length);
                n += converter.flush(bytes, n, bytes.length);
            } catch (CharConversionException e) {
                trouble = true;
                return;
            }
        }
        try {
            out.write(bytes, 0, n);
        } catch (IOException e) {
            trouble = true;
        }
    }

    private void writeText(String s) {
        int length = s.length();
        char[] chars = new char[length];
        for (int i = 0; i < length; i++) {
            chars[i] = s.charAt(i);
        }
        writeChars(chars, length);
    }

    private void newLine() {
        writeText(lineSeparator);
        if (autoFlush) {
            flush();
        }
    }

    public void print(String s) {
        writeText(s == null ? "null" : s);
    }

    public void print(Object obj) {
        print(obj == null ? "null" : obj.toString());
    }

    public void print(char[] s) {
        writeChars(s, s.length);
    }

    public void print(char c) {
        char[] one = {c};
        writeChars(one, 1);
    }

    public void print(boolean b) {
        print(b ? "true" : "false");
    }

    public void print(int i) {
        print(Integer.toString(i));
    }

    public void print(long l) {
        print(longText(l));
    }

    public void println() {
        newLine();
    }

    public void println(String s) {
        synchronized (this) {
            print(s);
            newLine();
        }
    }

    public void println(Object obj) {
        synchronized (this) {
            print(obj);
            newLine();
        }
    }

    public void println(char[] s) {
        synchronized (this) {
            print(s);
            newLine();
        }
    }

    public void println(char c) {
        synchronized (this) {
            print(c);
            newLine();
        }
    }

    public void println(boolean b) {
        synchronized (this) {
            print(b);
            newLine();
        }
    }

    public void println(int i) {
        synchronized (this) {
            print(i);
            newLine();
        }
    }

    public void println(long l) {
        synchronized (this) {
            print(l);
            newLine();
        }
    }

    /** The decimal text of a long. */
    static String longText(long value) {
        if (value == 0) {
            return "0";
        }
        char[] digits = new char[20];
        int at = digits.length;
        for (long v = value; v != 0; v /= 10) {
            int d = (int) (v % 10);
            digits[--at] = (char) ('0' + (d < 0 ? -d : d));
        }
        if (value < 0) {
            digits[--at] = '-';
        }
        return new String(digits, at, digits.length - at);
    }
}
