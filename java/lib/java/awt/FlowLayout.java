package java.awt;

/*
 * Components in rows at their preferred sizes, in the order they were
 * added: a row takes components while they fit in the container's width
 * inside its insets, with hgap between two of them and before the first
 * and after the last; each row is aligned left, centred or right, and its
 * components are centred on the row's height.  Rows are vgap apart, the
 * first vgap below the top inset.  Hidden components take no place.
 */
public class FlowLayout implements LayoutManager {
    public static final int LEFT = 0;
    public static final int CENTER = 1;
    public static final int RIGHT = 2;

    int align;
    int hgap;
    int vgap;

    public FlowLayout() {
        this(CENTER, 5, 5);
    }

    public FlowLayout(int align) {
        this(align, 5, 5);
    }

    public FlowLayout(int align, int hgap, int vgap) {
        this.align = align;
        this.hgap = hgap;
        this.vgap = vgap;
    }

    public void addLayoutComponent(String name, Component comp) {}

    public void removeLayoutComponent(Component comp) {}

    public Dimension preferredLayoutSize(Container parent) {
        return oneRow(parent, true);
    }

    public Dimension minimumLayoutSize(Container parent) {
        return oneRow(parent, false);
    }

    /* Every visible component in one row, with the insets and gaps. */
    private Dimension oneRow(Container parent, boolean preferred) {
        Insets in = parent.insets();
        int width = 0, height = 0, shown = 0;
        for (int i = 0; i < parent.countComponents(); i++) {
            Component c = parent.getComponent(i);
            if (!c.isVisible()) continue;
            Dimension d = preferred ? c.preferredSize() : c.minimumSize();
            width += d.width;
            height = Math.max(height, d.height);
            shown++;
        }
        width += hgap * (shown + 1) + in.left + in.right;
        return new Dimension(width, height + 2 * vgap + in.top + in.bottom);
    }

    public void layoutContainer(Container parent) {
        Insets in = parent.insets();
        int room = parent.size().width - in.left - in.right;
        int n = parent.countComponents();
        Dimension[] sizes = new Dimension[n];
        for (int i = 0; i < n; i++) {
            Component c = parent.getComponent(i);
            if (c.isVisible()) sizes[i] = c.preferredSize();
        }
        int y = in.top + vgap;
        for (int first = 0; first < n;) {
            int width = hgap, height = 0, end = first;
            for (; end < n; end++) {
                Dimension d = sizes[end];
                if (d == null) continue;
                if (width > hgap && width + d.width + hgap > room) break;
                width += d.width + hgap;
                height = Math.max(height, d.height);
            }
            int x = in.left + startOf(room, width);
            for (int i = first; i < end; i++) {
                Dimension d = sizes[i];
                if (d == null) continue;
                parent.getComponent(i).reshape(x, y + (height - d.height) / 2, d.width, d.height);
                x += d.width + hgap;
            }
            y += height + vgap;
            first = end;
        }
    }

    /* Where a row of that width (its gaps counted) starts inside the room. */
    private int startOf(int room, int width) {
        switch (align) {
        case LEFT:
            return hgap;
        case RIGHT:
            return room - width + hgap;
        default:
            return (room - width) / 2 + hgap;
        }
    }

    public String toString() {
        String a = align == LEFT ? "left" : align == RIGHT ? "right" : "center";
        return getClass().getName() + "[hgap=" + hgap + ",vgap=" + vgap + ",align=" + a + "]";
    }
}
