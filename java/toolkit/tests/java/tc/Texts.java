package tc;

import java.awt.Button;
import java.awt.Checkbox;
import java.awt.CheckboxGroup;
import java.awt.Component;
import java.awt.Container;
import java.awt.Event;
import java.awt.Label;
import java.awt.TextArea;
import java.awt.TextField;
import corvane.test.Sim;

/* What the text, label, button and checkbox tests make, one call each.
 * Text components log the keys and actions they are posted ("TAG ID KEY"
 * and "TAG 1001 ARG"): they swallow 'x', turn 'a' into 'b' and let other
 * keys through.  Buttons log their actions, checkboxes also the state
 * their checkbox has when the action arrives. */
public class Texts {
    /* x and y count from the parent's client area: a frame's insets are
     * added, as Java counts from its outer corner. */
    static void place(Container parent, Component c, int x, int y, int width, int height) {
        java.awt.Insets in = parent.insets();
        c.reshape(in.left + x, in.top + y, width, height);
        parent.add(c);
        tk.Keep.keep(c);
    }

    public static TextField field(Container parent, int x, int y, int width, int height, String text) {
        TextField f = new LoggedField(text);
        place(parent, f, x, y, width, height);
        return f;
    }

    public static TextArea area(Container parent, int x, int y, int width, int height, String text) {
        TextArea a = new LoggedArea(text);
        place(parent, a, x, y, width, height);
        return a;
    }

    public static Label label(Container parent, int x, int y, int width, int height, String text, int alignment) {
        Label l = new Label(text, alignment);
        place(parent, l, x, y, width, height);
        return l;
    }

    public static Button button(Container parent, int x, int y, int width, int height, String label) {
        Button b = new LoggedButton(label);
        place(parent, b, x, y, width, height);
        return b;
    }

    public static Checkbox checkbox(Container parent, int x, int y, int width, int height, String label,
                                    CheckboxGroup group, boolean state) {
        Checkbox c = new LoggedCheckbox(label, group, state);
        place(parent, c, x, y, width, height);
        return c;
    }

    public static CheckboxGroup group() {
        CheckboxGroup g = new CheckboxGroup();
        tk.Keep.keep(g);
        return g;
    }

    /* A String of the characters' numbers, for texts the tests cannot
     * spell in C. */
    public static String chars(int[] codes) {
        char[] out = new char[codes.length];
        for (int i = 0; i < codes.length; i++) out[i] = (char) codes[i];
        return new String(out);
    }

    /* A text of `count` characters: the digits in turn, a line feed after
     * every `line` of them (never, for 0). */
    public static String longText(int count, int line) {
        char[] out = new char[count];
        for (int i = 0; i < count; i++) out[i] = line > 0 && i % line == line - 1 ? '\n' : (char) ('0' + i % 10);
        return new String(out);
    }

    static void log(String tag, Event e, String rest) {
        Sim.log(tag.concat(" ").concat(Integer.toString(e.id)).concat(" ").concat(rest));
    }

    /* Keys are logged and changed or swallowed; actions logged. */
    static boolean typed(String tag, Event e) {
        if (e.id == Event.KEY_PRESS) {
            log(tag, e, Integer.toString(e.key));
            if (e.key == 'x') return true;
            if (e.key == 'a') e.key = 'b';
            return false;
        }
        if (e.id == Event.ACTION_EVENT) {
            log(tag, e, String.valueOf(e.arg));
            return true;
        }
        return false;
    }
}

class LoggedField extends TextField {
    LoggedField(String text) {
        super(text);
    }

    public boolean handleEvent(Event e) {
        return Texts.typed("field", e);
    }
}

class LoggedArea extends TextArea {
    LoggedArea(String text) {
        super(text);
    }

    public boolean handleEvent(Event e) {
        return Texts.typed("area", e);
    }
}

class LoggedButton extends Button {
    LoggedButton(String label) {
        super(label);
    }

    public boolean handleEvent(Event e) {
        if (e.id != Event.ACTION_EVENT) return false;
        Texts.log("button", e, String.valueOf(e.arg));
        return true;
    }
}

class LoggedCheckbox extends Checkbox {
    LoggedCheckbox(String label, CheckboxGroup group, boolean state) {
        super(label, group, state);
    }

    public boolean handleEvent(Event e) {
        if (e.id != Event.ACTION_EVENT) return false;
        Texts.log(getLabel(), e, String.valueOf(e.arg).concat(" state ").concat(String.valueOf(getState())));
        return true;
    }
}
