package tk;

import java.awt.Component;
import basis.awt.windows.WComponentPeer;

/* The Java half of a host window; the fixture makes its native half. */
public class HostPeer extends WComponentPeer {
    public HostPeer(Component target) {
        super(target);
    }

    protected void create(WComponentPeer parent) {}
}
