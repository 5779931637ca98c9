package basis.awt.windows;

import java.awt.Font;
import java.awt.FontMetrics;

/*
 * The metrics of a font as the display measures it.  The natives fill and
 * read the fields by position (the toolkit checks their offsets when it
 * starts): the width table of the first 256 characters, then ascent,
 * descent, leading, height and the four maxima.
 */
public class WFontMetrics extends FontMetrics {
    int[] widths;
    int ascent;
    int descent;
    int leading;
    int height;
    int maxAscent;
    int maxDescent;
    int maxHeight;
    int maxAdvance;

    public WFontMetrics(Font font) {
        super(font);
        loadFontMetrics();
    }

    public int getAscent() { return ascent; }

    public int getDescent() { return descent; }

    public int getLeading() { return leading; }

    public int getHeight() { return height; }

    public int getMaxAscent() { return maxAscent; }

    public int getMaxDescent() { return maxDescent; }

    public int getMaxAdvance() { return maxAdvance; }

    public int[] getWidths() { return widths; }

    public native int stringWidth(String str);

    public native int charsWidth(char[] data, int off, int len);

    public native int bytesWidth(byte[] data, int off, int len);

    native void loadFontMetrics();
}
