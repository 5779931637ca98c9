package tk;

import java.awt.Component;
import java.awt.Container;

/* A top-level container the fixture gives a window of its own (HostPeer);
 * the canvases added to it get their windows inside that one. */
public class Host extends Container {
    public Host(int x, int y, int width, int height) {
        reshape(x, y, width, height);
    }

    public static void put(Container host, Component c) {
        host.add(c);
    }

    public static void take(Container host, Component c) {
        host.remove(c);
    }
}
