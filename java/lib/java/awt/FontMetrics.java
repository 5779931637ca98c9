package java.awt;

/* The measures of one font on the screen. */
public abstract class FontMetrics {
    protected Font font;

    protected FontMetrics(Font font) { this.font = font; }

    public Font getFont() { return font; }

    public int getLeading() { return 0; }

    public int getAscent() { return font.getSize(); }

    public int getDescent() { return 0; }

    public int getHeight() { return getLeading() + getAscent() + getDescent(); }

    public int getMaxAscent() { return getAscent(); }

    public int getMaxDescent() { return getDescent(); }

    /* -1 when not known. */
    public int getMaxAdvance() { return -1; }

    public int charWidth(int ch) { return charWidth((char) ch); }

    public int charWidth(char ch) {
        char[] one = { ch };
        return charsWidth(one, 0, 1);
    }

    public abstract int stringWidth(String str);

    public abstract int charsWidth(char[] data, int off, int len);

    public abstract int bytesWidth(byte[] data, int off, int len);

    /* The advances of the first 256 characters, or null when not known. */
    public int[] getWidths() { return null; }
}
