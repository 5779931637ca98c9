package basis.awt.windows;

import java.awt.Menu;
import java.awt.MenuBar;
import java.awt.MenuContainer;
import java.awt.peer.MenuPeer;
import basis.awt.ObjectPeer;

/* The native pop-up menu of a Menu, made in its bar or its parent menu.
 * The natives read pData (the native menu's address) as the second
 * field. */
public class WMenuPeer extends ObjectPeer implements MenuPeer {
    int pData;
    Menu target;

    WMenuPeer(Menu target) {
        this.target = target;
        MenuContainer parent = target.getParent();
        if (parent instanceof MenuBar) {
            createMenu((WMenuBarPeer) ((MenuBar) parent).getPeer(), target.getLabel(), target.isEnabled());
        } else if (parent instanceof Menu) {
            createSubMenu((WMenuPeer) ((Menu) parent).getPeer(), target.getLabel(), target.isEnabled());
        }
    }

    public void setLabel(String label) { pSetLabel(label); }

    public void enable() { pEnable(true); }

    public void disable() { pEnable(false); }

    private native void createMenu(WMenuBarPeer menuBar, String label, boolean enabled);

    private native void createSubMenu(WMenuPeer parentMenu, String label, boolean enabled);

    native void pEnable(boolean enabled);

    native void pSetLabel(String label);

    public native void dispose();
}
