package java.util.zip;

/**
 * Decompresses deflate data, zlib-wrapped or raw (nowrap).  The input set
 * by setInput is consumed as inflate produces output; the natives keep the
 * zlib stream, the input range and the two flags in these fields, in this
 * order.
 */
public class Inflater {
    private int strm;
    private byte[] buf = new byte[0];
    private int off;
    private int len;
    private boolean finished;
    private boolean needDict;

    public Inflater(boolean nowrap) {
        init(nowrap);
    }

    public Inflater() {
        this(false);
    }

    public synchronized void setInput(byte[] b, int off, int len) {
        Ranges.check(b, off, len);
        this.buf = b;
        this.off = off;
        this.len = len;
    }

    public void setInput(byte[] b) {
        setInput(b, 0, b.length);
    }

    public synchronized native void setDictionary(byte[] b, int off, int len);

    public void setDictionary(byte[] b) {
        setDictionary(b, 0, b.length);
    }

    /** The input bytes not yet consumed. */
    public synchronized int getRemaining() {
        return len;
    }

    public synchronized boolean needsInput() {
        return len <= 0;
    }

    public synchronized boolean needsDictionary() {
        return needDict;
    }

    public synchronized boolean finished() {
        return finished;
    }

    /** The bytes written into b[off..off+len); 0 when more input or a dictionary is needed. */
    public synchronized native int inflate(byte[] b, int off, int len) throws DataFormatException;

    public int inflate(byte[] b) throws DataFormatException {
        return inflate(b, 0, b.length);
    }

    public synchronized native int getAdler();

    public synchronized native int getTotalIn();

    public synchronized native int getTotalOut();

    public synchronized native void reset();

    /** Frees the zlib stream; the Inflater is unusable afterwards. */
    public synchronized native void end();

    protected void finalize() {
        end();
    }

    private native void init(boolean nowrap);
}
