import java.awt.Canvas;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Toolkit;

/* Shows a JPEG (or GIF) file in a frame of its size, through the toolkit:
 *   CORVANE_SCREEN=photo.png tools/corvane java -classpath examples/java Photo FILE
 * (examples/java/sample.jpg is one). */
public class Photo extends Canvas {
    private final Image image;

    Photo(Image image) {
        this.image = image;
    }

    public void paint(Graphics g) {
        g.drawImage(image, 0, 0, this);
    }

    public static void main(String args[]) throws InterruptedException {
        Image image = Toolkit.getDefaultToolkit().getImage(args[0]);
        Photo photo = new Photo(image);
        if (image.getWidth(null) < 0) {
            System.out.println(args[0] + ": not an image that can be read");
            return;
        }
        Frame frame = new Frame(args[0]);
        frame.add("Center", photo);
        frame.setSize(image.getWidth(null) + 8, image.getHeight(null) + 27);
        frame.show();
    }
}
