package java.awt.peer;

public interface MenuItemPeer extends MenuComponentPeer {
    void setLabel(String label);

    void enable();

    void disable();
}
