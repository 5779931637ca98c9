package tk;

import java.awt.CheckboxMenuItem;
import java.awt.Menu;
import java.awt.MenuBar;
import java.awt.MenuItem;

/* Menu bars, menus and items for the menu tests, made with the toolkit's
 * halves (the bar's addNotify) and kept reachable. */
public class Menus {
    public static MenuBar newBar() {
        MenuBar bar = new LoggedBar();
        Keep.keep(bar);
        bar.addNotify();
        return bar;
    }

    /* A bar on a frame: its peer made over the frame's. */
    public static MenuBar barOf(java.awt.Frame frame) {
        MenuBar bar = new LoggedBar();
        Keep.keep(bar);
        frame.setMenuBar(bar);
        return bar;
    }

    /* Adds menus to a bar, one per label of a comma-separated list. */
    public static void addMenus(MenuBar bar, String labels) {
        String rest = labels;
        while (rest.length() > 0) {
            int comma = rest.indexOf(',');
            String label = comma < 0 ? rest : rest.substring(0, comma);
            rest = comma < 0 ? "" : rest.substring(comma + 1);
            bar.add(new Menu(label));
        }
    }

    /* Adds items to a menu from a comma-separated list: "*Name" a checked
     * check-box item, "+Name" an unchecked one, "!Name" a disabled item,
     * ">Name" a submenu (which the next items go into, until "<"). */
    public static void addItems(Menu menu, String items) {
        Menu into = menu;
        String rest = items;
        while (rest.length() > 0) {
            int comma = rest.indexOf(',');
            String item = comma < 0 ? rest : rest.substring(0, comma);
            rest = comma < 0 ? "" : rest.substring(comma + 1);
            char mark = item.charAt(0);
            String name = item.substring(1);
            if (mark == '*' || mark == '+') {
                CheckboxMenuItem check = new CheckboxMenuItem(name);
                check.setState(mark == '*');
                into.add(check);
            } else if (mark == '!') {
                MenuItem off = new MenuItem(name);
                off.disable();
                into.add(off);
            } else if (mark == '>') {
                Menu sub = new Menu(name);
                into.add(sub);
                into = sub;
            } else if (mark == '<') {
                into = (Menu) into.getParent();
            } else {
                into.add(item);
            }
        }
    }

    public static Menu menu(MenuBar bar, int index) {
        return bar.getMenu(index);
    }

    public static MenuItem item(Menu menu, int index) {
        return menu.getItem(index);
    }

    public static String states(Menu menu) {
        String out = "";
        for (int i = 0; i < menu.countItems(); i++) {
            MenuItem item = menu.getItem(i);
            if (item instanceof CheckboxMenuItem) {
                out = out.concat(((CheckboxMenuItem) item).getState() ? "1" : "0");
            }
        }
        return out;
    }
}
