package java.awt.peer;

/* A menu's items make their own toolkit halves, appended at its end. */
public interface MenuPeer extends MenuItemPeer {
}
