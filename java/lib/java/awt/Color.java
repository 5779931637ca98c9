package java.awt;

/*
 * A colour by its red, green and blue parts.  The toolkit's natives read
 * the packed value by position (the toolkit checks its offset when it
 * starts): 0xAARRGGBB, the alpha always 0xFF.  The first field is kept
 * for the native side and unused here.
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

    private static final double FACTOR = 0.7;

    private int pData;
    int value;

    public Color(int r, int g, int b) {
        this(((clamp(r) << 16) | (clamp(g) << 8) | clamp(b)));
    }

    public Color(int rgb) {
        value = 0xFF000000 | (rgb & 0xFFFFFF);
    }

    public Color(float r, float g, float b) {
        this((int) (r * 255 + 0.5), (int) (g * 255 + 0.5), (int) (b * 255 + 0.5));
    }

    private static int clamp(int part) {
        return part < 0 ? 0 : part > 255 ? 255 : part;
    }

    public int getRed() { return (value >> 16) & 0xFF; }

    public int getGreen() { return (value >> 8) & 0xFF; }

    public int getBlue() { return value & 0xFF; }

    public int getRGB() { return value; }

    public Color brighter() {
        return new Color(Math.min((int) (getRed() / FACTOR), 255), Math.min((int) (getGreen() / FACTOR), 255),
                         Math.min((int) (getBlue() / FACTOR), 255));
    }

    public Color darker() {
        return new Color((int) (getRed() * FACTOR), (int) (getGreen() * FACTOR), (int) (getBlue() * FACTOR));
    }

    public int hashCode() { return value; }

    public boolean equals(Object other) {
        return other instanceof Color && ((Color) other).value == value;
    }
}
