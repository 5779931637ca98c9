// A toolkit program: a frame with a title and a teal background holding a
// yellow panel.  `CORVANE_SCREEN=swatch.png tools/corvane java -classpath
// examples/java Swatch` saves what it shows.
import java.awt.Color;
import java.awt.Frame;
import java.awt.Insets;
import java.awt.Panel;

public class Swatch {
    public static void main(String[] args) {
        Frame frame = new Frame("Corvane swatch");
        frame.setBackground(new Color(0, 128, 128));
        frame.reshape(40, 40, 240, 180);
        Panel panel = new Panel();
        panel.setBackground(Color.yellow);
        panel.reshape(20, 20, 120, 80);
        frame.add(panel);
        frame.show();
        Insets borders = frame.insets();
        System.out.println("frame shown, caption and border ".concat(Integer.toString(borders.top)).concat(" pixels high"));
    }
}
