package java.awt;

import java.awt.peer.CheckboxMenuItemPeer;

/* A menu item with a check mark that each pick turns on or off. */
public class CheckboxMenuItem extends MenuItem {
    boolean state;

    public CheckboxMenuItem(String label) {
        super(label);
    }

    public void addNotify() {
        if (peer == null) peer = Toolkit.getDefaultToolkit().createCheckboxMenuItem(this);
    }

    public boolean getState() { return state; }

    public void setState(boolean t) {
        state = t;
        CheckboxMenuItemPeer p = (CheckboxMenuItemPeer) peer;
        if (p != null) p.setState(t);
    }

    public String paramString() {
        return super.paramString().concat(",state=").concat(String.valueOf(state));
    }
}
