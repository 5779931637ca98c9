package basis.awt.windows;

import java.awt.Panel;
import java.awt.peer.PanelPeer;

/* The peer of a panel: a child window, or a popup with a border when the
 * panel has no parent. */
public class WPanelPeer extends WContainerPeer implements PanelPeer {
    public WPanelPeer(Panel target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);
}
