package java.awt;

import java.awt.peer.MenuItemPeer;

/* An item of a menu: a label, picked by the user to post an ACTION_EVENT
 * whose argument is the label.  The label "-" makes a separator. */
public class MenuItem extends MenuComponent {
    String label;
    boolean enabled = true;

    public MenuItem(String label) {
        this.label = label;
    }

    public void addNotify() {
        if (peer == null) peer = Toolkit.getDefaultToolkit().createMenuItem(this);
    }

    public String getLabel() { return label; }

    public synchronized void setLabel(String label) {
        this.label = label;
        MenuItemPeer p = (MenuItemPeer) peer;
        if (p != null) p.setLabel(label);
    }

    public boolean isEnabled() { return enabled; }

    public synchronized void enable() {
        enabled = true;
        MenuItemPeer p = (MenuItemPeer) peer;
        if (p != null) p.enable();
    }

    public void enable(boolean cond) {
        if (cond) enable();
        else disable();
    }

    public synchronized void disable() {
        enabled = false;
        MenuItemPeer p = (MenuItemPeer) peer;
        if (p != null) p.disable();
    }

    public String paramString() { return "label=".concat(String.valueOf(label)); }
}
