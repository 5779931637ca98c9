package java.util.zip;

/**
 * Compresses into deflate data, zlib-wrapped or raw (nowrap).  A new
 * level or strategy takes effect from the next deflate call on, for the
 * input given after it; finish() asks for the end of the stream once the
 * input runs out.  The natives keep the zlib stream, the input range, the
 * settings and the flags in these fields, in this order.
 */
public class Deflater {
    public static final int DEFLATED = 8;
    public static final int NO_COMPRESSION = 0;
    public static final int BEST_SPEED = 1;
    public static final int BEST_COMPRESSION = 9;
    public static final int DEFAULT_COMPRESSION = -1;
    public static final int FILTERED = 1;
    public static final int HUFFMAN_ONLY = 2;
    public static final int DEFAULT_STRATEGY = 0;

    private int strm;
    private byte[] buf = new byte[0];
    private int off;
    private int len;
    private int level;
    private int strategy;
    private boolean setParams;
    private boolean finish;
    private boolean finished;

    public Deflater(int level, boolean nowrap) {
        this.level = level;
        this.strategy = DEFAULT_STRATEGY;
        init(nowrap);
    }

    public Deflater(int level) {
        this(level, false);
    }

    public Deflater() {
        this(DEFAULT_COMPRESSION, false);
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

    public synchronized void setStrategy(int strategy) {
        if (strategy != DEFAULT_STRATEGY && strategy != FILTERED && strategy != HUFFMAN_ONLY) {
            throw new IllegalArgumentException();
        }
        if (this.strategy != strategy) {
            this.strategy = strategy;
            setParams = true;
        }
    }

    public synchronized void setLevel(int level) {
        if ((level < 0 || level > 9) && level != DEFAULT_COMPRESSION) {
            throw new IllegalArgumentException("invalid compression level");
        }
        if (this.level != level) {
            this.level = level;
            setParams = true;
        }
    }

    public synchronized boolean needsInput() {
        return len <= 0;
    }

    public synchronized void finish() {
        finish = true;
    }

    public synchronized boolean finished() {
        return finished;
    }

    /** The bytes written into b[off..off+len); 0 when more input is needed. */
    public synchronized native int deflate(byte[] b, int off, int len);

    public int deflate(byte[] b) {
        return deflate(b, 0, b.length);
    }

    public synchronized native int getAdler();

    public synchronized native int getTotalIn();

    public synchronized native int getTotalOut();

    public synchronized native void reset();

    /** Frees the zlib stream; the Deflater is unusable afterwards. */
    public synchronized native void end();

    protected void finalize() {
        end();
    }

    private native void init(boolean nowrap);
}
