package java.awt.peer;

public interface CheckboxMenuItemPeer extends MenuItemPeer {
    void setState(boolean t);
}
