// A toolkit program laid out by a BorderLayout: a label across the top,
// three buttons below it and a checkbox along the bottom, on a rust-red
// frame that shows in the gaps.  A button's action names it in the label
// and on stdout; the checkbox reports its state.  It prints where each
// component is on the screen.
// `CORVANE_SCREEN=buttons.png tools/corvane java -classpath examples/java
// Buttons` saves what it shows.
import java.awt.BorderLayout;
import java.awt.Button;
import java.awt.Checkbox;
import java.awt.Color;
import java.awt.Component;
import java.awt.Event;
import java.awt.Frame;
import java.awt.Label;
import java.awt.Rectangle;

public class Buttons extends Frame {
    private final Label status = new Label("Press a button", Label.CENTER);

    Buttons() {
        super("Corvane buttons");
        setLayout(new BorderLayout(6, 6));
        setBackground(new Color(200, 100, 50));
        status.setBackground(Color.white);
        add("North", status);
        add("West", new Button("One"));
        add("Center", new Button("Two"));
        add("East", new Button("Three"));
        add("South", new Checkbox("Loud"));
    }

    public boolean action(Event e, Object what) {
        String said;
        if (e.target instanceof Button) said = "pressed ".concat((String) what);
        else said = "loud ".concat(String.valueOf(((Checkbox) e.target).getState()));
        status.setText(said);
        System.out.println(said);
        return true;
    }

    public static void main(String[] args) {
        Buttons frame = new Buttons();
        frame.setBounds(40, 40, 300, 160);
        frame.setVisible(true);
        Rectangle b = frame.getBounds();
        for (int i = 0; i < frame.countComponents(); i++) {
            Component c = frame.getComponent(i);
            Rectangle r = c.getBounds();
            System.out.println(c.getClass().getName().concat(" at ").concat(String.valueOf(b.x + r.x)).concat(",")
                               .concat(String.valueOf(b.y + r.y)).concat(" ").concat(String.valueOf(r.width))
                               .concat("x").concat(String.valueOf(r.height)));
        }
    }
}
