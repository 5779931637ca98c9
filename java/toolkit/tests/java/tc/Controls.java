package tc;

import java.awt.Choice;
import java.awt.Container;
import java.awt.Event;
import java.awt.List;
import java.awt.Scrollbar;
import corvane.test.Sim;

/* What the list, choice and scrollbar tests make and ask, one call each.
 * The controls log the events their peers post: "TAG ID ARG". */
public class Controls {
    static boolean logged(String tag, Event e) {
        if (e.id < Event.SCROLL_LINE_UP && e.id != Event.ACTION_EVENT) return false;
        if (e.id > Event.LIST_DESELECT && e.id != Event.ACTION_EVENT) return false;
        Sim.log(tag.concat(" ").concat(Integer.toString(e.id)).concat(" ").concat(String.valueOf(e.arg)));
        return true;
    }

    /* Each comma-separated item of the text, in order. */
    static String[] items(String text) {
        java.util.Vector found = new java.util.Vector();
        String rest = text;
        while (rest.length() > 0) {
            int comma = rest.indexOf(',');
            found.addElement(comma < 0 ? rest : rest.substring(0, comma));
            rest = comma < 0 ? "" : rest.substring(comma + 1);
        }
        String[] out = new String[found.size()];
        found.copyInto(out);
        return out;
    }

    public static List list(Container parent, int x, int y, int width, int height, boolean multiple, String text) {
        List l = new LoggedList(multiple);
        String[] all = items(text);
        for (int i = 0; i < all.length; i++) l.addItem(all[i]);
        Texts.place(parent, l, x, y, width, height);
        return l;
    }

    public static Choice choice(Container parent, int x, int y, int width, int height, String text) {
        Choice c = new LoggedChoice();
        String[] all = items(text);
        for (int i = 0; i < all.length; i++) c.addItem(all[i]);
        Texts.place(parent, c, x, y, width, height);
        return c;
    }

    public static Scrollbar scrollbar(Container parent, int orientation, int x, int y, int width, int height,
                                      int value, int minimum, int maximum) {
        Scrollbar s = new LoggedScrollbar(orientation, value, minimum, maximum);
        Texts.place(parent, s, x, y, width, height);
        return s;
    }

    /* The selected indexes, comma-separated. */
    public static String selected(List l) {
        int[] sel = l.getSelectedIndexes();
        String out = "";
        for (int i = 0; i < sel.length; i++) out = out.concat(i > 0 ? "," : "").concat(Integer.toString(sel[i]));
        return out;
    }

    public static void remove(Container parent, java.awt.Component c) {
        parent.remove(c);
    }
}

class LoggedList extends List {
    LoggedList(boolean multiple) {
        super(0, multiple);
    }

    public boolean handleEvent(Event e) {
        return Controls.logged("list", e);
    }
}

class LoggedChoice extends Choice {
    public boolean handleEvent(Event e) {
        return Controls.logged("choice", e);
    }
}

class LoggedScrollbar extends Scrollbar {
    LoggedScrollbar(int orientation, int value, int minimum, int maximum) {
        super(orientation, value, 0, minimum, maximum);
    }

    public boolean handleEvent(Event e) {
        return Controls.logged("scroll", e);
    }
}
