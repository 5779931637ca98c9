package java.awt;

/* An opaque colour 0xRRGGBB (the top byte kept 0xFF). */
public class Color {
    private int value;

    public static final Color white = new Color(255, 255, 255);
    public static final Color black = new Color(0, 0, 0);
    public static final Color red = new Color(255, 0, 0);
    public static final Color green = new Color(0, 255, 0);
    public static final Color blue = new Color(0, 0, 255);

    public Color(int r, int g, int b) {
        value = 0xff000000 | ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
    }

    public Color(int rgb) {
        value = 0xff000000 | rgb;
    }

    public int getRed() {
        return (value >> 16) & 0xff;
    }

    public int getGreen() {
        return (value >> 8) & 0xff;
    }

    public int getBlue() {
        return value & 0xff;
    }

    public int getRGB() {
        return value;
    }
}
