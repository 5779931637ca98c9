package java.awt;

/*
 * A font by name, style and size.  The toolkit's natives read the fields
 * by position (the toolkit checks their offsets when it starts): pData
 * holds the address of the shared native font entry (0 until the font is
 * first used, and again after dispose), then the name, the family, the
 * style and the size in points.
 */
public class Font {
    public static final int PLAIN = 0;
    public static final int BOLD = 1;
    public static final int ITALIC = 2;

    private int pData;
    protected String name;
    private String family;
    protected int style;
    protected int size;

    public Font(String name, int style, int size) {
        this.name = name;
        this.family = name;
        this.style = (style & ~(BOLD | ITALIC)) == 0 ? style : PLAIN;
        this.size = size;
    }

    public String getName() { return name; }

    public String getFamily() { return family; }

    public int getStyle() { return style; }

    public int getSize() { return size; }

    public boolean isPlain() { return style == PLAIN; }

    public boolean isBold() { return (style & BOLD) != 0; }

    public boolean isItalic() { return (style & ITALIC) != 0; }

    public int hashCode() { return name.hashCode() ^ style ^ size; }

    public boolean equals(Object other) {
        if (!(other instanceof Font)) return false;
        Font font = (Font) other;
        return size == font.size && style == font.style && name.equals(font.name);
    }

    /* Lets go of the native font entry; a second call does nothing. */
    public native void dispose();
}
