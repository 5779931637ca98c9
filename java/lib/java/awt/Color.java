package java.awt;

/*
 * An opaque colour of 8-bit red, green and blue.  The toolkit's natives
 * read the value by position (the toolkit checks the offset when it
 * starts): 0x00RRGGBB in the second field.  The first is kept for the
 * native side and never read by Java.
 */
public class Color {
    public static final Color white = new Color(255, 255, 255);
    public static final Color lightGray = new Color(192, 192, 192);
    public static final Color gray = new Color(128, 128, 128);
    public static final Color darkGray = new Color(64, 64, 64);
    public static final Color black = new Color(0, 0, 0);
    public static final Color red = new Color(255, 0, 0);
    public static final Color pink = new Color(255, 175, 175);
    public static final Color orange = new Color(255, 200, 0);
    public static final Color yellow = new Color(255, 255, 0);
    public static final Color green = new Color(0, 255, 0);
    public static final Color magenta = new Color(255, 0, 255);
    public static final Color cyan = new Color(0, 255, 255);
    public static final Color blue = new Color(0, 0, 255);

    private int pData;
    private int value;

    /* Each component is cut to 0-255. */
    public Color(int r, int g, int b) {
        this(clamp(r) << 16 | clamp(g) << 8 | clamp(b));
    }

    /* The low 24 bits: red, green, blue from the top. */
    public Color(int rgb) {
        value = rgb & 0xFFFFFF;
    }

    private static int clamp(int c) {
        return c < 0 ? 0 : c > 255 ? 255 : c;
    }

    public int getRed() { return (value >> 16) & 0xFF; }

    public int getGreen() { return (value >> 8) & 0xFF; }

    public int getBlue() { return value & 0xFF; }

    /* 0xFF000000 | 0x00RRGGBB, as the default colour model has it. */
    public int getRGB() { return 0xFF000000 | value; }

    public int hashCode() { return value; }

    public boolean equals(Object other) {
        return other instanceof Color && ((Color) other).value == value;
    }

    public String toString() {
        return "java.awt.Color[r=".concat(Integer.toString(getRed())).concat(",g=")
                .concat(Integer.toString(getGreen())).concat(",b=").concat(Integer.toString(getBlue())).concat("]");
    }
}
