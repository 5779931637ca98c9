package tk;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Font;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Rectangle;
import java.awt.image.ColorModel;
import java.awt.image.IndexColorModel;
import java.awt.image.MemoryImageSource;

/* A white canvas whose paint draws one of the scenes below, logging
 * "paint SCENE" with the clip and colour it was handed.  Its peer is the
 * toolkit's own (not a logging one), so paint runs as in a program. */
public class PaintCanvas extends Canvas {
    public static String gifFile;  // the "giffile" scene's file
    public static byte gifData[];  // the "gifbytes" scene's data

    public final String scene;
    private Image image;  // the scene's, made at the first paint (an image
                          // observer repaints when its image comes)

    public PaintCanvas(String scene, int x, int y, int width, int height) {
        this.scene = scene;
        reshape(x, y, width, height);
        setBackground(Color.white);
        setFont(new Font("Helvetica", Font.PLAIN, 12));
    }

    public static String useFile(String name) {
        gifFile = name;
        return name;
    }

    public static byte[] useData(byte data[]) {
        gifData = data;
        return data;
    }

    /* 4 x 3 pixels of a model whose entry 3 is transparent: black, red,
     * blue and (transparent) green. */
    public static Image memoryImage() {
        byte r[] = {0, (byte) 255, 0, 0}, g[] = {0, 0, 0, (byte) 255}, b[] = {0, 0, (byte) 255, 0};
        ColorModel model = new IndexColorModel(8, 4, r, g, b, 3);
        byte pixels[] = {0, 1, 2, 3, 1, 1, 2, 3, 2, 2, 2, 3};
        return Toolkit().createImage(new MemoryImageSource(4, 3, model, pixels, 0, 4));
    }

    /* 2 x 2 pixels of the default ARGB model: red, transparent, blue, black. */
    public static Image argbImage() {
        int pixels[] = {0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFF000000};
        return Toolkit().createImage(new MemoryImageSource(2, 2, pixels, 0, 2));
    }

    private static java.awt.Toolkit Toolkit() {
        return java.awt.Toolkit.getDefaultToolkit();
    }

    public void paint(Graphics g) {
        Rectangle clip = g.getClipRect();
        Log.add("paint ".concat(scene).concat(RecordingPeer.args(clip.x, clip.y, clip.width, clip.height))
                .concat(" colour=").concat(Integer.toHexString(g.getColor().getRGB() & 0xFFFFFF))
                .concat(" font=").concat(String.valueOf(g.getFont() != null)));
        if (scene.equals("shapes")) shapes(g);
        else if (scene.equals("offscreen")) offscreen(g);
        else if (scene.equals("scaled")) scaled(g, image());
        else if (image() != null) drawn(g, image);
    }

    private Image image() {
        if (image != null) return image;
        if (scene.equals("memory") || scene.equals("scaled")) image = memoryImage();
        else if (scene.equals("argb")) image = argbImage();
        else if (scene.equals("giffile")) image = getToolkit().getImage(gifFile);
        else if (scene.equals("gifbytes")) image = getToolkit().createImage(gifData);
        return image;
    }

    private void shapes(Graphics g) {
        g.setColor(Color.red);
        g.fillRect(4, 4, 10, 6);
        g.setColor(Color.blue);
        g.drawLine(0, 20, 30, 20);
        g.setColor(Color.green);
        g.fillOval(40, 4, 12, 12);
        g.setColor(Color.black);
        g.drawString("Hi", 4, 40);
    }

    /* The image at (10, 10) as it is and at (30, 10) on green. */
    private void drawn(Graphics g, Image image) {
        Log.add("drawn ".concat(String.valueOf(g.drawImage(image, 10, 10, this))).concat(" ")
                .concat(String.valueOf(g.drawImage(image, 30, 10, Color.green, this))));
    }

    /* The image twice as large at (10, 30), shrunk to 2 x 1 at (40, 30),
     * twice as large on green at (40, 36) and of width 0 at (0, 0). */
    private void scaled(Graphics g, Image image) {
        g.drawImage(image, 10, 30, 8, 6, this);
        g.drawImage(image, 40, 30, 2, 1, this);
        g.drawImage(image, 40, 36, 8, 6, Color.green, this);
        g.drawImage(image, 0, 0, 0, 5, this);
    }

    /* An 8 x 8 offscreen image (red top-left quarter, blue bottom row, the
     * rest white) drawn at (20, 20), twice as large at (40, 20), and once
     * more at (4, 4) after it was cleared black. */
    private void offscreen(Graphics g) {
        Image off = createImage(8, 8);
        Graphics og = off.getGraphics();
        og.setColor(Color.red);
        og.fillRect(0, 0, 4, 4);
        og.setColor(Color.blue);
        og.drawLine(0, 7, 7, 7);
        g.drawImage(off, 20, 20, this);
        g.drawImage(off, 40, 20, 16, 16, this);
        og.setColor(Color.black);
        og.fillRect(0, 0, 8, 8);
        og.dispose();
        g.drawImage(off, 4, 4, this);
        ((basis.awt.image.OffScreenImage) off).dispose();
    }

    /* Draws a line in the canvas's colour outside paint, through
     * getGraphics; the context's colour. */
    public String drawDirect(int y) {
        Graphics g = getGraphics();
        g.drawLine(0, y, 20, y);
        String colour = Integer.toHexString(g.getColor().getRGB() & 0xFFFFFF);
        g.dispose();
        return colour;
    }
}
