package basis.awt.image;

import java.awt.Color;
import java.awt.Component;
import java.awt.Font;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import basis.awt.windows.WGraphics;

/*
 * An image a program draws into: a white drawing surface of a fixed size,
 * complete from the start.  Its contexts start with the component's
 * colour and font.  Its source reads the surface back as it is now, so a
 * scaled draw makes a representation of that size from it each time.
 */
public class OffScreenImage extends Image {
    private final Component target;  // whose colour and font a context starts with
    private final ImageRepresentation surface;
    private final OffScreenImageSource source;

    /* IllegalArgumentException when the width or height is below 1. */
    public OffScreenImage(Component target, int width, int height) {
        this.target = target;
        surface = new ImageRepresentation(this, width, height);
        surface.makeOffscreen();
        source = new OffScreenImageSource(this, surface, width, height);
    }

    public int getWidth(ImageObserver observer) {
        return surface.getWidth();
    }

    public int getHeight(ImageObserver observer) {
        return surface.getHeight();
    }

    public ImageProducer getSource() {
        return source;
    }

    public Object getProperty(String name, ImageObserver observer) {
        return UndefinedProperty;
    }

    /* The surface is the image: there is nothing to forget. */
    public void flush() {}

    public Graphics getGraphics() {
        WGraphics g = new WGraphics(surface);
        Color fg = target != null ? target.getForeground() : null;
        g.setColor(fg != null ? fg : Color.black);
        Font f = target != null ? target.getFont() : null;
        if (f != null) g.setFont(f);
        return g;
    }

    /* Draws the surface at (x, y), scaled when a width and height of 0 or
     * more differ from its own; always complete. */
    public boolean draw(Graphics g, int x, int y, int width, int height, Color background) {
        if (width < 0 || height < 0 || (width == surface.getWidth() && height == surface.getHeight())) {
            surface.drawImage(g, x, y, background);
            return true;
        }
        if (width == 0 || height == 0) return true;
        ImageRepresentation sized = new ImageRepresentation(this, width, height);
        sized.startProduction(source);
        sized.drawImage(g, x, y, background);
        sized.dispose();
        return true;
    }

    /* Gives the surface back; the image draws nothing afterwards. */
    public void dispose() {
        surface.dispose();
    }
}
