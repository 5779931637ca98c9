package java.awt;

/*
 * The borders of a container, in pixels.  The toolkit's natives write
 * them by position (the toolkit checks the offsets when it starts): top,
 * left, bottom, right.
 */
public class Insets {
    public int top;
    public int left;
    public int bottom;
    public int right;

    public Insets(int top, int left, int bottom, int right) {
        this.top = top;
        this.left = left;
        this.bottom = bottom;
        this.right = right;
    }

    public boolean equals(Object other) {
        if (!(other instanceof Insets)) return false;
        Insets i = (Insets) other;
        return top == i.top && left == i.left && bottom == i.bottom && right == i.right;
    }

    public int hashCode() { return top ^ (left << 8) ^ (bottom << 16) ^ (right << 24); }
}
