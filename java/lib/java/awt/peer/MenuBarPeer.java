package java.awt.peer;

/* A bar's menus make their own toolkit halves when they are added. */
public interface MenuBarPeer extends MenuComponentPeer {
}
