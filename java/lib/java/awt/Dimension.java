package java.awt;

public class Dimension {
    public int width;
    public int height;

    public Dimension() {}

    public Dimension(int width, int height) {
        this.width = width;
        this.height = height;
    }

    public boolean equals(Object other) {
        return other instanceof Dimension && ((Dimension) other).width == width
                && ((Dimension) other).height == height;
    }

    public int hashCode() { return width ^ (height << 16); }
}
