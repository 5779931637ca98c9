package basis.awt.windows;

import java.awt.Event;
import java.awt.Menu;
import java.awt.MenuItem;
import java.awt.peer.MenuItemPeer;
import basis.awt.ObjectPeer;

/* A menu item of its parent menu's native menu.  The natives read id (the
 * item's command id, 0 when it has none) as the second field; a pick of the
 * item reaches handleAction. */
public class WMenuItemPeer extends ObjectPeer implements MenuItemPeer {
    int id;
    MenuItem target;
    WMenuPeer parent;

    WMenuItemPeer(MenuItem target) {
        bind(target);
        create(parent, target.getLabel(), target.isEnabled());
    }

    WMenuItemPeer() {}

    void bind(MenuItem target) {
        this.target = target;
        parent = (WMenuPeer) ((Menu) target.getParent()).getPeer();
    }

    public void setLabel(String label) { pSetLabel(parent, label); }

    public void enable() { pEnable(parent, true); }

    public void disable() { pEnable(parent, false); }

    public void dispose() { pDispose(parent); }

    public void handleAction(long when, int data) {
        target.postEvent(new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, target.getLabel()));
    }

    private native void create(WMenuPeer parentMenu, String label, boolean enabled);

    native void pEnable(WMenuPeer parentMenu, boolean enabled);

    native void pSetLabel(WMenuPeer parentMenu, String label);

    native void pDispose(WMenuPeer parentMenu);
}
