package java.awt;

/*
 * An area of integer coordinates: the corner (x, y) and the size.  The
 * toolkit's natives write the four fields by position, in this order.
 */
public class Rectangle {
    public int x;
    public int y;
    public int width;
    public int height;

    public Rectangle() {}

    public Rectangle(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public Rectangle(int width, int height) { this(0, 0, width, height); }

    public boolean isEmpty() { return width <= 0 || height <= 0; }

    public boolean inside(int px, int py) {
        return px >= x && py >= y && px - x < width && py - y < height;
    }

    public Rectangle intersection(Rectangle r) {
        int left = Math.max(x, r.x), top = Math.max(y, r.y);
        int right = Math.min(x + width, r.x + r.width), bottom = Math.min(y + height, r.y + r.height);
        return new Rectangle(left, top, Math.max(right - left, 0), Math.max(bottom - top, 0));
    }

    public void translate(int dx, int dy) {
        x += dx;
        y += dy;
    }

    public int hashCode() { return x ^ (y << 8) ^ (width << 16) ^ (height << 24); }

    public boolean equals(Object other) {
        if (!(other instanceof Rectangle)) return false;
        Rectangle r = (Rectangle) other;
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
}
