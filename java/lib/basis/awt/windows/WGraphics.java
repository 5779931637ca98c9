package basis.awt.windows;

import java.awt.Color;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Rectangle;
import java.awt.image.ImageObserver;
import basis.awt.image.ImageRepresentation;
import basis.awt.image.OffScreenImage;
import basis.awt.image.ToolkitImage;

/*
 * A graphics context over the native one, which draws into a component
 * peer's window or an offscreen image.  The natives read the fields by
 * position (the toolkit checks their offsets when it starts): the native
 * context's address, the foreground colour, the font, then the
 * translation origin that every drawing native adds to its coordinates.
 */
public class WGraphics extends Graphics {
    int pData;
    Color foreground;
    Font font;
    int originX;
    int originY;

    /* Draws into the peer's window (nothing when it has no native half). */
    public WGraphics(WComponentPeer peer) {
        createFromComponent(peer);
    }

    /* Draws into the representation's offscreen image. */
    public WGraphics(ImageRepresentation image) {
        imageCreate(image);
    }

    WGraphics(WGraphics other) {
        createFromGraphics(other);
        foreground = other.foreground;
        font = other.font;
        originX = other.originX;
        originY = other.originY;
    }

    private native void createFromComponent(WComponentPeer peer);

    private native void createFromGraphics(WGraphics other);

    private native void imageCreate(ImageRepresentation image);

    private native void pSetFont(Font font);

    private native void pSetForeground(Color color);

    private native void getClipRect(Rectangle into);

    public Graphics create() {
        return new WGraphics(this);
    }

    public void translate(int x, int y) {
        originX += x;
        originY += y;
    }

    public Color getColor() {
        return foreground;
    }

    public void setColor(Color c) {
        if (c == null) return;
        foreground = c;
        pSetForeground(c);
    }

    public native void setPaintMode();

    public native void setXORMode(Color c);

    public Font getFont() {
        return font;
    }

    public void setFont(Font f) {
        if (f == null) return;
        font = f;
        pSetFont(f);
    }

    public FontMetrics getFontMetrics(Font f) {
        return new WFontMetrics(f);
    }

    public Rectangle getClipRect() {
        Rectangle r = new Rectangle();
        getClipRect(r);
        return r;
    }

    public native void clipRect(int x, int y, int width, int height);

    public native void copyArea(int x, int y, int width, int height, int dx, int dy);

    public native void drawLine(int x1, int y1, int x2, int y2);

    public native void drawRect(int x, int y, int width, int height);

    public native void fillRect(int x, int y, int width, int height);

    public native void clearRect(int x, int y, int width, int height);

    public native void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void drawOval(int x, int y, int width, int height);

    public native void fillOval(int x, int y, int width, int height);

    public native void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawPolygon(int xPoints[], int yPoints[], int nPoints);

    public native void fillPolygon(int xPoints[], int yPoints[], int nPoints);

    public native void drawString(String str, int x, int y);

    /* The drawn width in pixels (0 without a font, -1 when nothing could be drawn). */
    public native int drawStringWidth(String str, int x, int y);

    public native void drawChars(char data[], int offset, int length, int x, int y);

    public native int drawCharsWidth(char data[], int offset, int length, int x, int y);

    public native void drawBytes(byte data[], int offset, int length, int x, int y);

    public native int drawBytesWidth(byte data[], int offset, int length, int x, int y);

    public boolean drawImage(Image img, int x, int y, ImageObserver observer) {
        return drawImage(img, x, y, -1, -1, null, observer);
    }

    public boolean drawImage(Image img, int x, int y, int width, int height, ImageObserver observer) {
        return drawImage(img, x, y, width, height, null, observer);
    }

    public boolean drawImage(Image img, int x, int y, Color bgcolor, ImageObserver observer) {
        return drawImage(img, x, y, -1, -1, bgcolor, observer);
    }

    /* A width or height below 0 draws the image at its own size; an image
     * of another toolkit draws nothing. */
    public boolean drawImage(Image img, int x, int y, int width, int height, Color bgcolor,
                             ImageObserver observer) {
        if (img instanceof ToolkitImage) {
            return ((ToolkitImage) img).draw(this, x, y, width, height, bgcolor, observer);
        }
        if (img instanceof OffScreenImage) {
            return ((OffScreenImage) img).draw(this, x, y, width, height, bgcolor);
        }
        return false;
    }

    public native void dispose();
}
