package java.awt;

/*
 * Up to five components by the names they were added with: "North" and
 * "South" across the whole width inside the insets at their preferred
 * heights, "West" and "East" along the height left between them at their
 * preferred widths, and "Center" in what remains.  hgap separates the
 * columns and vgap the rows, wherever a component stands on both sides of
 * one.  A component added without one of these names is not placed;
 * hidden components take no place.
 */
public class BorderLayout implements LayoutManager {
    public static final String NORTH = "North";
    public static final String SOUTH = "South";
    public static final String EAST = "East";
    public static final String WEST = "West";
    public static final String CENTER = "Center";

    int hgap;
    int vgap;
    Component north;
    Component south;
    Component east;
    Component west;
    Component center;

    public BorderLayout() {
        this(0, 0);
    }

    public BorderLayout(int hgap, int vgap) {
        this.hgap = hgap;
        this.vgap = vgap;
    }

    public void addLayoutComponent(String name, Component comp) {
        if (NORTH.equals(name)) north = comp;
        else if (SOUTH.equals(name)) south = comp;
        else if (EAST.equals(name)) east = comp;
        else if (WEST.equals(name)) west = comp;
        else if (CENTER.equals(name)) center = comp;
    }

    public void removeLayoutComponent(Component comp) {
        if (north == comp) north = null;
        if (south == comp) south = null;
        if (east == comp) east = null;
        if (west == comp) west = null;
        if (center == comp) center = null;
    }

    /* The component where it shows, else null. */
    private static Component shown(Component c) {
        return c != null && c.isVisible() ? c : null;
    }

    public Dimension preferredLayoutSize(Container parent) {
        return total(parent, true);
    }

    public Dimension minimumLayoutSize(Container parent) {
        return total(parent, false);
    }

    private static Dimension sizeOf(Component c, boolean preferred) {
        if (c == null) return new Dimension(0, 0);
        return preferred ? c.preferredSize() : c.minimumSize();
    }

    private Dimension total(Container parent, boolean preferred) {
        Component n = shown(north), s = shown(south), e = shown(east), w = shown(west), c = shown(center);
        Dimension dn = sizeOf(n, preferred), ds = sizeOf(s, preferred);
        Dimension de = sizeOf(e, preferred), dw = sizeOf(w, preferred), dc = sizeOf(c, preferred);
        int middleWidth = dw.width + dc.width + de.width + hgap * (gaps(w, c, e));
        int middleHeight = Math.max(dc.height, Math.max(dw.height, de.height));
        boolean middle = w != null || c != null || e != null;
        int width = Math.max(middleWidth, Math.max(dn.width, ds.width));
        int height = dn.height + middleHeight + ds.height;
        if (n != null && (middle || s != null)) height += vgap;
        if (s != null && middle) height += vgap;
        Insets in = parent.insets();
        return new Dimension(width + in.left + in.right, height + in.top + in.bottom);
    }

    /* The gaps between the components of a row that are there. */
    private static int gaps(Component a, Component b, Component c) {
        int present = (a != null ? 1 : 0) + (b != null ? 1 : 0) + (c != null ? 1 : 0);
        return present > 1 ? present - 1 : 0;
    }

    public void layoutContainer(Container parent) {
        Insets in = parent.insets();
        Dimension size = parent.size();
        int top = in.top, bottom = size.height - in.bottom;
        int left = in.left, right = size.width - in.right;
        Component n = shown(north), s = shown(south), e = shown(east), w = shown(west), c = shown(center);
        if (n != null) {
            int h = n.preferredSize().height;
            n.reshape(left, top, right - left, h);
            top += h + vgap;
        }
        if (s != null) {
            int h = s.preferredSize().height;
            s.reshape(left, bottom - h, right - left, h);
            bottom -= h + vgap;
        }
        if (e != null) {
            int wd = e.preferredSize().width;
            e.reshape(right - wd, top, wd, bottom - top);
            right -= wd + hgap;
        }
        if (w != null) {
            int wd = w.preferredSize().width;
            w.reshape(left, top, wd, bottom - top);
            left += wd + hgap;
        }
        if (c != null) c.reshape(left, top, right - left, bottom - top);
    }

    public String toString() {
        return getClass().getName() + "[hgap=" + hgap + ",vgap=" + vgap + "]";
    }
}
