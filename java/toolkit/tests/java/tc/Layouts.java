package tc;

import java.awt.BorderLayout;
import java.awt.Button;
import java.awt.Canvas;
import java.awt.Color;
import java.awt.Component;
import java.awt.Container;
import java.awt.Dimension;
import java.awt.FlowLayout;
import java.awt.Font;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.GridLayout;
import java.awt.Insets;
import java.awt.LayoutManager;
import java.awt.Menu;
import java.awt.MenuBar;
import java.awt.Panel;
import java.awt.Point;
import java.awt.Rectangle;
import corvane.test.Sim;

/* What the layout, font and placement tests make and read, one call each.
 * Boxes are canvases whose preferred and minimum sizes are fixed, so the
 * places a manager gives them can be worked out by hand; places are read
 * from the corner of the frame's client area ("x,y,w,h", one a box). */
public class Layouts {
    static class Box extends Canvas {
        private final int wantedWidth, wantedHeight;

        Box(int width, int height) {
            wantedWidth = width;
            wantedHeight = height;
        }

        public Dimension preferredSize() { return new Dimension(wantedWidth, wantedHeight); }

        public Dimension minimumSize() { return preferredSize(); }
    }

    /* A manager: "flow ALIGN HGAP VGAP", "border HGAP VGAP" or "grid ROWS
     * COLS HGAP VGAP". */
    static LayoutManager manager(String spec) {
        int[] n = numbers(spec.substring(spec.indexOf(' ') + 1));
        if (spec.startsWith("flow")) return new FlowLayout(n[0], n[1], n[2]);
        if (spec.startsWith("border")) return new BorderLayout(n[0], n[1]);
        return new GridLayout(n[0], n[1], n[2], n[3]);
    }

    /* The whole numbers of a text, between any other characters. */
    static int[] numbers(String text) {
        int[] out = new int[text.length()];
        int count = 0;
        for (int i = 0; i < text.length();) {
            if (!Character.isDigit(text.charAt(i))) {
                i++;
                continue;
            }
            int value = 0;
            for (; i < text.length() && Character.isDigit(text.charAt(i)); i++) value = value * 10 + text.charAt(i) - '0';
            out[count++] = value;
        }
        int[] exact = new int[count];
        System.arraycopy(out, 0, exact, 0, count);
        return exact;
    }

    /* A shown frame at (10, 10) laid out by the manager, its client area
     * `width` x `height`, holding boxes "WxH" (for a BorderLayout
     * "NAME=WxH"), separated by spaces. */
    public static Frame frame(String spec, String boxes, int width, int height) {
        Frame f = new Frame("layout");
        f.setLayout(manager(spec));
        f.setBackground(Color.lightGray);
        for (int at = 0; at < boxes.length();) {
            int end = boxes.indexOf(' ', at);
            if (end < 0) end = boxes.length();
            String box = boxes.substring(at, end);
            int name = box.indexOf('=');
            int[] size = numbers(box.substring(name + 1));
            Box b = new Box(size[0], size[1]);
            if (name > 0) f.add(box.substring(0, name), b);
            else f.add(b);
            at = end + 1;
        }
        f.reshape(10, 10, 100, 100);
        f.show();
        clientSize(f, width, height);
        tk.Keep.keep(f);
        return f;
    }

    /* Gives the frame a client area of that size; the window's new size
     * lays it out again. */
    public static void clientSize(Frame f, int width, int height) {
        Insets in = f.insets();
        f.resize(in.left + in.right + width, in.top + in.bottom + height);
    }

    /* The places of the container's children, from the corner inside its
     * insets. */
    public static String places(Container c) {
        Insets in = c.insets();
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < c.countComponents(); i++) {
            Rectangle r = c.getComponent(i).getBounds();
            if (i > 0) out.append(' ');
            out.append(r.x - in.left).append(',').append(r.y - in.top).append(',').append(r.width).append(',').append(r.height);
        }
        return out.toString();
    }

    /* The preferred size of a container as "WxH" less its insets. */
    public static String preferred(Container c) {
        Insets in = c.insets();
        Dimension d = c.getPreferredSize();
        return (d.width - in.left - in.right) + "x" + (d.height - in.top - in.bottom);
    }

    /* The 1.1 names against the 1.0 ones, on a button in a frame. */
    public static String newNames(Frame f) {
        Button b = new Button("names");
        f.add(b);
        b.setBounds(30, 40, 70, 25);
        StringBuffer out = new StringBuffer();
        Rectangle r = b.getBounds();
        out.append(r.x).append(',').append(r.y).append(',').append(r.width).append(',').append(r.height);
        out.append(' ').append(b.bounds().equals(r));
        b.setSize(new Dimension(80, 26));
        b.setLocation(new Point(31, 41));
        out.append(' ').append(b.getSize().width).append('x').append(b.getSize().height);
        out.append(' ').append(b.getLocation().x).append(',').append(b.getLocation().y);
        b.setSize(90, 27);
        b.setLocation(32, 42);
        b.setBounds(new Rectangle(b.getLocation().x + 1, b.getLocation().y + 1, b.getSize().width + 1, b.getSize().height + 1));
        out.append(' ').append(b.location().x).append(',').append(b.location().y).append(',').append(b.size().width)
            .append(',').append(b.size().height);
        b.setVisible(false);
        out.append(' ').append(b.isVisible());
        b.setVisible(true);
        out.append(' ').append(b.isVisible());
        out.append(' ').append(b.getPreferredSize().equals(b.preferredSize()));
        out.append(' ').append(b.getMinimumSize().equals(b.minimumSize()));
        out.append(' ').append(f.getInsets().top == f.insets().top);
        f.remove(b);
        return out.toString();
    }

    /* A frame whose paint logs the font its context has and draws a
     * string in it, near its client area's corner. */
    public static class Writer extends Frame {
        public void paint(Graphics g) {
            Font f = g.getFont();
            Sim.log("paint font " + (f == null ? "null" : f.getName() + " " + f.getStyle() + " " + f.getSize()));
            Insets in = insets();
            g.setColor(Color.black);
            g.drawString("Written", in.left + 4, in.top + 20);
        }
    }

    public static Frame writer() {
        Writer w = new Writer();
        w.setBackground(Color.white);
        w.reshape(320, 10, 200, 100);
        w.show();
        tk.Keep.keep(w);
        return w;
    }

    /* The font a component answers, as "NAME STYLE SIZE" or "null". */
    public static String font(Component c) {
        Font f = c.getFont();
        return f == null ? "null" : f.getName() + " " + f.getStyle() + " " + f.getSize();
    }

    public static Panel panel(Container parent) {
        Panel p = new Panel();
        parent.add(p);
        tk.Keep.keep(p);
        return p;
    }

    /* A frame with a menu bar set before show ("before"), after it
     * ("after") or none, holding a yellow panel at (40, 60) from the
     * frame's outer corner, as Java counts, added before or after show. */
    public static Frame menuFrame(String menu, boolean addFirst) {
        Frame f = new Frame("placed");
        f.setLayout(null);
        f.reshape(10, 10, 300, 200);
        MenuBar bar = new MenuBar();
        bar.add(new Menu("File"));
        if (menu.equals("before")) f.setMenuBar(bar);
        if (addFirst) box(f);
        f.show();
        if (menu.equals("after")) f.setMenuBar(bar);
        if (!addFirst) box(f);
        tk.Keep.keep(f);
        return f;
    }

    static void box(Frame f) {
        Panel p = new Panel();
        p.setBackground(Color.yellow);
        p.reshape(40, 60, 60, 40);
        f.add(p);
    }
}
