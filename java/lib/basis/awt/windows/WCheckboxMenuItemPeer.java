package basis.awt.windows;

import java.awt.CheckboxMenuItem;
import java.awt.peer.CheckboxMenuItemPeer;

/* A menu item with a check mark: each pick turns the mark over before the
 * action is posted. */
public class WCheckboxMenuItemPeer extends WMenuItemPeer implements CheckboxMenuItemPeer {
    WCheckboxMenuItemPeer(CheckboxMenuItem target) {
        bind(target);
        create(parent, target.getLabel(), target.isEnabled(), target.getState());
    }

    public void setState(boolean t) { pSetState(parent, t); }

    public void handleAction(long when, int data) {
        ((CheckboxMenuItem) target).setState(!getState(parent));
        super.handleAction(when, data);
    }

    private native void create(WMenuPeer parentMenu, String label, boolean enabled, boolean state);

    native boolean getState(WMenuPeer parentMenu);

    native void pSetState(WMenuPeer parentMenu, boolean state);
}
