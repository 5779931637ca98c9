// A toolkit program that draws: a frame holding a canvas whose paint draws
// shapes, text, a memory image (at its size and scaled up, its transparent
// pixels showing the canvas or a green background) and an offscreen image,
// and the GIF file named by the first argument, if any.
// `CORVANE_SCREEN=sketch.png tools/corvane java -classpath examples/java
// Sketch sketch.gif` saves what it shows; it prints where the canvas is on
// the screen.
import java.awt.Canvas;
import java.awt.Color;
import java.awt.Font;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Insets;
import java.awt.image.IndexColorModel;
import java.awt.image.MemoryImageSource;

public class Sketch {
    public static void main(String[] args) {
        Frame frame = new Frame("Corvane sketch");
        frame.reshape(40, 40, 260, 200);
        frame.show();
        Insets in = frame.insets();
        Easel easel = new Easel(args.length > 0 ? args[0] : null);
        easel.reshape(in.left, in.top, 260 - in.left - in.right, 200 - in.top - in.bottom);
        frame.add(easel);
        System.out.println("sketch shown, canvas at ".concat(Integer.toString(40 + in.left)).concat(",")
                           .concat(Integer.toString(40 + in.top)));
    }
}

/* The canvas: everything is drawn in paint, from images made once. */
class Easel extends Canvas {
    private final String gifFile;  // null: no GIF
    private Image checker;
    private Image gif;
    private Image disc;  // offscreen, drawn into once

    Easel(String gifFile) {
        this.gifFile = gifFile;
        setBackground(Color.white);
        setForeground(Color.black);
        setFont(new Font("Helvetica", Font.BOLD, 14));
    }

    /* 8 x 8 squares of red and blue, with a transparent middle. */
    private Image checker() {
        if (checker != null) return checker;
        byte r[] = {(byte) 255, 0, 0}, g[] = {0, 0, 0}, b[] = {0, (byte) 255, 0};
        byte pixels[] = new byte[64];
        for (int i = 0; i < 64; i++) {
            int x = i % 8, y = i / 8;
            boolean middle = x >= 2 && x < 6 && y >= 2 && y < 6;
            pixels[i] = (byte) (middle ? 2 : (x + y) % 2);
        }
        IndexColorModel model = new IndexColorModel(8, 3, r, g, b, 2);
        checker = createImage(new MemoryImageSource(8, 8, model, pixels, 0, 8));
        return checker;
    }

    public void paint(Graphics g) {
        g.setColor(Color.red);
        g.fillRect(10, 10, 60, 30);
        g.setColor(Color.blue);
        g.drawLine(10, 50, 120, 50);
        g.drawRect(80, 10, 40, 30);
        g.setColor(Color.green);
        g.fillOval(130, 10, 40, 30);
        g.setColor(Color.black);
        g.drawString("Corvane", 10, 75);
        g.drawImage(checker(), 10, 90, this);
        g.drawImage(checker(), 30, 90, 32, 32, this);
        g.drawImage(checker(), 70, 90, 32, 32, Color.green, this);
        if (disc == null) {
            disc = createImage(24, 24);
            Graphics dg = disc.getGraphics();
            dg.setColor(Color.magenta);
            dg.fillOval(0, 0, 24, 24);
            dg.dispose();
        }
        g.drawImage(disc, 110, 90, this);
        if (gifFile != null) {
            if (gif == null) gif = getToolkit().getImage(gifFile);
            g.drawImage(gif, 150, 90, this);
        }
    }
}
