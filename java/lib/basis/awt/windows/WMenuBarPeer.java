package basis.awt.windows;

import java.awt.Component;
import java.awt.MenuBar;
import java.awt.MenuContainer;
import java.awt.peer.MenuBarPeer;
import basis.awt.ObjectPeer;

/* The native menu bar of a frame's MenuBar.  The natives read pData (the
 * native bar's address) as the second field. */
public class WMenuBarPeer extends ObjectPeer implements MenuBarPeer {
    int pData;
    MenuBar target;

    WMenuBarPeer(MenuBar target) {
        this.target = target;
        create(framePeerOf(target.getParent()));
    }

    /* The bar is made for the window of the frame it belongs to. */
    static WComponentPeer framePeerOf(MenuContainer frame) {
        Object peer = frame instanceof Component ? ((Component) frame).getPeer() : null;
        return peer instanceof WComponentPeer ? (WComponentPeer) peer : null;
    }

    private native void create(WComponentPeer framePeer);

    public native void dispose();
}
