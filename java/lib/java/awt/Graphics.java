package java.awt;

import java.awt.image.ImageObserver;

/*
 * What draws into a component or an offscreen image: a colour, a font, a
 * paint or XOR mode, a clip that only shrinks and a translation origin
 * that every coordinate is shifted by.  Figures take the corner and size;
 * an outline covers width + 1 by height + 1 pixels, a filled figure width
 * by height.
 */
public abstract class Graphics {
    protected Graphics() {}

    public abstract Graphics create();

    /* A copy translated to (x, y) and clipped to the area. */
    public Graphics create(int x, int y, int width, int height) {
        Graphics g = create();
        g.translate(x, y);
        g.clipRect(0, 0, width, height);
        return g;
    }

    public abstract void translate(int x, int y);

    public abstract Color getColor();

    public abstract void setColor(Color c);

    public abstract void setPaintMode();

    public abstract void setXORMode(Color c);

    public abstract Font getFont();

    public abstract void setFont(Font font);

    public FontMetrics getFontMetrics() {
        return getFontMetrics(getFont());
    }

    public abstract FontMetrics getFontMetrics(Font f);

    public abstract Rectangle getClipRect();

    public abstract void clipRect(int x, int y, int width, int height);

    public abstract void copyArea(int x, int y, int width, int height, int dx, int dy);

    public abstract void drawLine(int x1, int y1, int x2, int y2);

    public abstract void fillRect(int x, int y, int width, int height);

    public void drawRect(int x, int y, int width, int height) {
        if (width < 0 || height < 0) return;
        drawLine(x, y, x + width, y);
        drawLine(x + width, y, x + width, y + height);
        drawLine(x, y + height, x + width, y + height);
        drawLine(x, y, x, y + height);
    }

    public abstract void clearRect(int x, int y, int width, int height);

    public abstract void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public abstract void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public void draw3DRect(int x, int y, int width, int height, boolean raised) {
        Color c = getColor();
        Color bright = c.brighter(), dark = c.darker();
        setColor(raised ? bright : dark);
        drawLine(x, y, x, y + height);
        drawLine(x + 1, y, x + width - 1, y);
        setColor(raised ? dark : bright);
        drawLine(x + 1, y + height, x + width, y + height);
        drawLine(x + width, y, x + width, y + height - 1);
        setColor(c);
    }

    public void fill3DRect(int x, int y, int width, int height, boolean raised) {
        Color c = getColor();
        Color bright = c.brighter(), dark = c.darker();
        if (!raised) setColor(dark);
        fillRect(x + 1, y + 1, width - 2, height - 2);
        setColor(raised ? bright : dark);
        drawLine(x, y, x, y + height - 1);
        drawLine(x + 1, y, x + width - 2, y);
        setColor(raised ? dark : bright);
        drawLine(x + 1, y + height - 1, x + width - 1, y + height - 1);
        drawLine(x + width - 1, y, x + width - 1, y + height - 2);
        setColor(c);
    }

    public abstract void drawOval(int x, int y, int width, int height);

    public abstract void fillOval(int x, int y, int width, int height);

    public abstract void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public abstract void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public abstract void drawPolygon(int xPoints[], int yPoints[], int nPoints);

    public void drawPolygon(Polygon p) {
        drawPolygon(p.xpoints, p.ypoints, p.npoints);
    }

    public abstract void fillPolygon(int xPoints[], int yPoints[], int nPoints);

    public void fillPolygon(Polygon p) {
        fillPolygon(p.xpoints, p.ypoints, p.npoints);
    }

    public abstract void drawString(String str, int x, int y);

    public void drawChars(char data[], int offset, int length, int x, int y) {
        drawString(new String(data, offset, length), x, y);
    }

    public void drawBytes(byte data[], int offset, int length, int x, int y) {
        drawString(new String(data, offset, length), x, y);
    }

    /* Each form draws as much of the image as is there now and answers
     * whether that was all of it; the observer hears of the rest.  A
     * width and height scale the image to them; a background colour
     * shows through its transparent pixels. */
    public abstract boolean drawImage(Image img, int x, int y, ImageObserver observer);

    public abstract boolean drawImage(Image img, int x, int y, int width, int height, ImageObserver observer);

    public abstract boolean drawImage(Image img, int x, int y, Color bgcolor, ImageObserver observer);

    public abstract boolean drawImage(Image img, int x, int y, int width, int height, Color bgcolor,
                                      ImageObserver observer);

    public abstract void dispose();

    public void finalize() {
        dispose();
    }

    public String toString() {
        return getClass().getName().concat("[font=").concat(String.valueOf(getFont())).concat(",color=")
            .concat(String.valueOf(getColor())).concat("]");
    }
}
