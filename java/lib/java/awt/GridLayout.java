package java.awt;

/*
 * Components in a grid of equal cells, filled row by row from the top
 * left in the order they were added.  One of rows and columns may be 0:
 * it then follows from the other and the number of components; when both
 * are given, the rows decide and the columns follow.  The cells share the
 * room inside the insets, hgap between two columns and vgap between two
 * rows (what does not divide evenly is left at the right and bottom).
 */
public class GridLayout implements LayoutManager {
    int rows;
    int cols;
    int hgap;
    int vgap;

    public GridLayout(int rows, int cols) {
        this(rows, cols, 0, 0);
    }

    public GridLayout(int rows, int cols, int hgap, int vgap) {
        if (rows == 0 && cols == 0) throw new IllegalArgumentException("rows and cols cannot both be zero");
        this.rows = rows;
        this.cols = cols;
        this.hgap = hgap;
        this.vgap = vgap;
    }

    public void addLayoutComponent(String name, Component comp) {}

    public void removeLayoutComponent(Component comp) {}

    /* The grid's rows and columns for n components. */
    private int[] shape(int n) {
        if (rows > 0) return new int[] { rows, (n + rows - 1) / rows };
        return new int[] { (n + cols - 1) / cols, cols };
    }

    public Dimension preferredLayoutSize(Container parent) {
        return total(parent, true);
    }

    public Dimension minimumLayoutSize(Container parent) {
        return total(parent, false);
    }

    /* The largest cell times the grid, with the gaps and insets. */
    private Dimension total(Container parent, boolean preferred) {
        int n = parent.countComponents();
        int[] grid = shape(n);
        int width = 0, height = 0;
        for (int i = 0; i < n; i++) {
            Component c = parent.getComponent(i);
            Dimension d = preferred ? c.preferredSize() : c.minimumSize();
            width = Math.max(width, d.width);
            height = Math.max(height, d.height);
        }
        Insets in = parent.insets();
        return new Dimension(in.left + in.right + grid[1] * width + Math.max(grid[1] - 1, 0) * hgap,
                             in.top + in.bottom + grid[0] * height + Math.max(grid[0] - 1, 0) * vgap);
    }

    public void layoutContainer(Container parent) {
        int n = parent.countComponents();
        if (n == 0) return;
        int[] grid = shape(n);
        Insets in = parent.insets();
        Dimension size = parent.size();
        int width = (size.width - in.left - in.right - (grid[1] - 1) * hgap) / grid[1];
        int height = (size.height - in.top - in.bottom - (grid[0] - 1) * vgap) / grid[0];
        for (int i = 0; i < n; i++) {
            int row = i / grid[1], col = i % grid[1];
            parent.getComponent(i).reshape(in.left + col * (width + hgap), in.top + row * (height + vgap), width, height);
        }
    }

    public String toString() {
        return getClass().getName() + "[hgap=" + hgap + ",vgap=" + vgap + ",rows=" + rows + ",cols=" + cols + "]";
    }
}
