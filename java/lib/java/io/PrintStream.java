package java.io;

/**
 * Prints values as text.  Characters become bytes through the converter of
 * the platform encoding (file.encoding), or of 8859_1 when the library has
 * none for it; each print hands its bytes to the stream in one write.  Errors are never thrown: checkError reports them.
 * With autoflush, println and a written newline byte flush the stream.
 */
public class PrintStream extends FilterOutputStream {
    private boolean autoFlush;
    private boolean trouble;
    /** Turns the printed characters into bytes and writes them to the stream. */
    private OutputStreamWriter charOut;
    private String lineSeparator;

    public PrintStream(OutputStream out) {
        this(out, false);
    }

    public PrintStream(OutputStream out, boolean autoFlush) {
        super(out);
        this.autoFlush = autoFlush;
        lineSeparator = System.getProperty("line.separator", "\n");
        charOut = new OutputStreamWriter(out);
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
        try {
            charOut.write(chars, 0, length);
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
        print(Long.toString(l));
    }

    public void print(float f) {
        print(Float.toString(f));
    }

    public void print(double d) {
        print(Double.toString(d));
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

    public void println(float f) {
        synchronized (this) {
            print(f);
            newLine();
        }
    }

    public void println(double d) {
        synchronized (this) {
            print(d);
            newLine();
        }
    }
}
