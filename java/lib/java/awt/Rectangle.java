package java.awt;

/*
 * A rectangle by its corner and size.  The toolkit's natives read and
 * write the four fields by position (the toolkit checks the offsets when
 * it starts): x, y, width, height.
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

    public void reshape(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public void move(int x, int y) {
        this.x = x;
        this.y = y;
    }

    public void resize(int width, int height) {
        this.width = width;
        this.height = height;
    }

    public boolean inside(int px, int py) {
        return px >= x && py >= y && px - x < width && py - y < height;
    }

    public boolean isEmpty() { return width <= 0 || height <= 0; }

    public boolean intersects(Rectangle r) {
        return !intersection(r).isEmpty();
    }

    public Rectangle intersection(Rectangle r) {
        int left = Math.max(x, r.x), top = Math.max(y, r.y);
        int right = Math.min(x + width, r.x + r.width), bottom = Math.min(y + height, r.y + r.height);
        return new Rectangle(left, top, right - left, bottom - top);
    }

    public Rectangle union(Rectangle r) {
        int left = Math.min(x, r.x), top = Math.min(y, r.y);
        int right = Math.max(x + width, r.x + r.width), bottom = Math.max(y + height, r.y + r.height);
        return new Rectangle(left, top, right - left, bottom - top);
    }

    public boolean equals(Object other) {
        if (!(other instanceof Rectangle)) return false;
        Rectangle r = (Rectangle) other;
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }

    public int hashCode() { return x ^ (y << 8) ^ (width << 16) ^ (height << 24); }
}
