package java.awt;

import java.util.Vector;

/*
 * The menus of a frame, left to right in the order they were added.  The
 * toolkit keeps a menu labelled "Help" (in any letter case) at the right
 * end whatever is added after it; setHelpMenu adds a menu and names it the
 * help menu.
 */
public class MenuBar extends MenuComponent implements MenuContainer {
    Vector menus = new Vector();
    Menu helpMenu;

    public MenuBar() {}

    public synchronized void addNotify() {
        if (peer == null) peer = Toolkit.getDefaultToolkit().createMenuBar(this);
        for (int i = 0; i < menus.size(); i++) getMenu(i).addNotify();
    }

    public synchronized void removeNotify() {
        for (int i = 0; i < menus.size(); i++) getMenu(i).removeNotify();
        super.removeNotify();
    }

    public Menu getHelpMenu() { return helpMenu; }

    public synchronized void setHelpMenu(Menu m) {
        if (helpMenu == m) return;
        if (m.parent != this) add(m);
        helpMenu = m;
    }

    public synchronized Menu add(Menu m) {
        if (m.parent != null) m.parent.remove(m);
        menus.addElement(m);
        m.parent = this;
        if (peer != null) m.addNotify();
        return m;
    }

    public synchronized void remove(int index) {
        Menu m = getMenu(index);
        menus.removeElementAt(index);
        m.removeNotify();
        m.parent = null;
        if (helpMenu == m) helpMenu = null;
    }

    public synchronized void remove(MenuComponent m) {
        int index = menus.indexOf(m);
        if (index >= 0) remove(index);
    }

    public int countMenus() { return menus.size(); }

    public Menu getMenu(int index) { return (Menu) menus.elementAt(index); }
}
