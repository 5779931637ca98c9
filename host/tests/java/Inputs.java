import java.awt.Button;
import java.awt.Component;
import java.awt.Event;
import java.awt.Frame;
import java.awt.List;
import java.awt.Menu;
import java.awt.MenuBar;
import java.awt.MenuItem;
import java.awt.Rectangle;
import java.awt.TextField;

// A frame for input scripts: a button, a list and a text field placed by
// hand, and a menu bar "File" with "Open" and "Quit" (commands 1 and 2).
// It prints each component's screen rectangle, then every action it is
// posted; the text field's key handler swallows 'x' and prints the text
// whenever Enter is pressed.
public class Inputs extends Frame {
    Inputs() {
        super("inputs");
        setLayout(null);
        MenuBar bar = new MenuBar();
        Menu file = new Menu("File");
        file.add(new MenuItem("Open"));
        file.add(new MenuItem("Quit"));
        bar.add(file);
        setMenuBar(bar);
    }

    public boolean action(Event e, Object what) {
        if (e.target instanceof List) System.out.println("list action " + what);
        else if (e.target instanceof TextField) System.out.println("field action " + ((TextField) e.target).getText());
        else System.out.println("action " + e.target.getClass().getName() + " " + what);
        return true;
    }

    static void place(Frame f, Component c, int x, int y, int width, int height) {
        c.setBounds(f.insets().left + x, f.insets().top + y, width, height);
        f.add(c);
    }

    public static void main(String[] args) {
        Inputs f = new Inputs();
        f.setBounds(20, 20, 360, 240);
        f.show();
        place(f, new Button("Press"), 10, 10, 80, 30);
        List list = new List(4, false);
        list.addItem("alpha");
        list.addItem("beta");
        list.addItem("gamma");
        place(f, list, 10, 50, 120, 80);
        place(f, new Field(), 150, 10, 150, 26);
        Rectangle frame = f.getBounds();
        for (int i = 0; i < f.countComponents(); i++) {
            Component c = f.getComponent(i);
            Rectangle r = c.getBounds();
            System.out.println(c.getClass().getName() + " " + (frame.x + r.x) + " " + (frame.y + r.y) + " " + r.width
                               + " " + r.height);
        }
    }
}

class Field extends TextField {
    Field() {
        super(20);
    }

    public boolean keyDown(Event e, int key) {
        return key == 'x';
    }
}
