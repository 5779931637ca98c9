package java.awt;

/* A closed figure of integer points, which grows as points are added. */
public class Polygon {
    public int npoints;
    public int xpoints[];
    public int ypoints[];

    public Polygon() {
        xpoints = new int[4];
        ypoints = new int[4];
    }

    public Polygon(int xs[], int ys[], int n) {
        npoints = n;
        xpoints = new int[n];
        ypoints = new int[n];
        System.arraycopy(xs, 0, xpoints, 0, n);
        System.arraycopy(ys, 0, ypoints, 0, n);
    }

    public void addPoint(int x, int y) {
        if (npoints == xpoints.length) {
            int grown[] = new int[npoints * 2 + 1];
            System.arraycopy(xpoints, 0, grown, 0, npoints);
            xpoints = grown;
            grown = new int[npoints * 2 + 1];
            System.arraycopy(ypoints, 0, grown, 0, npoints);
            ypoints = grown;
        }
        xpoints[npoints] = x;
        ypoints[npoints] = y;
        npoints++;
    }

    public Rectangle getBoundingBox() {
        if (npoints == 0) return new Rectangle();
        int left = xpoints[0], top = ypoints[0], right = left, bottom = top;
        for (int i = 1; i < npoints; i++) {
            left = Math.min(left, xpoints[i]);
            right = Math.max(right, xpoints[i]);
            top = Math.min(top, ypoints[i]);
            bottom = Math.max(bottom, ypoints[i]);
        }
        return new Rectangle(left, top, right - left, bottom - top);
    }
}
