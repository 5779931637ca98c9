package java.awt;

import java.util.Vector;

/*
 * A pull-down menu of a menu bar, or a submenu of another menu.  Its items
 * keep the order they were added in; a new item always goes at the end,
 * and removing one moves the later ones up.
 */
public class Menu extends MenuItem implements MenuContainer {
    Vector items = new Vector();
    boolean tearOff;

    public Menu(String label) {
        this(label, false);
    }

    public Menu(String label, boolean tearOff) {
        super(label);
        this.tearOff = tearOff;
    }

    public boolean isTearOff() { return tearOff; }

    public synchronized void addNotify() {
        if (peer == null) peer = Toolkit.getDefaultToolkit().createMenu(this);
        for (int i = 0; i < items.size(); i++) getItem(i).addNotify();
    }

    public synchronized void removeNotify() {
        for (int i = 0; i < items.size(); i++) getItem(i).removeNotify();
        super.removeNotify();
    }

    public int countItems() { return items.size(); }

    public MenuItem getItem(int index) { return (MenuItem) items.elementAt(index); }

    public synchronized MenuItem add(MenuItem mi) {
        if (mi.parent != null) mi.parent.remove(mi);
        items.addElement(mi);
        mi.parent = this;
        if (peer != null) mi.addNotify();
        return mi;
    }

    public void add(String label) {
        add(new MenuItem(label));
    }

    public void addSeparator() {
        add("-");
    }

    public synchronized void remove(int index) {
        MenuItem mi = getItem(index);
        items.removeElementAt(index);
        mi.removeNotify();
        mi.parent = null;
    }

    public synchronized void remove(MenuComponent item) {
        int index = items.indexOf(item);
        if (index >= 0) remove(index);
    }
}
