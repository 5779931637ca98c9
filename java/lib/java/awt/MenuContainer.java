package java.awt;

/* What holds menu components: a frame holds its menu bar, a bar its menus,
 * a menu its items.  Events a menu component does not take go up to it. */
public interface MenuContainer {
    Font getFont();

    boolean postEvent(Event evt);

    void remove(MenuComponent comp);
}
