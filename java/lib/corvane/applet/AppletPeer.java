package corvane.applet;

import basis.awt.ObjectPeer;
import basis.awt.windows.StandardGUIEvent;

/* The applet's side of the toolkit's events: what the toolkit hands over
 * waits here, oldest first, until the applet's event thread runs it
 * (dispatchEvents).  A native event is run by its processEvent and let go
 * by its dispose; a paint request calls the peer's handleRepaint or
 * handleExpose without a native record.  The toolkit reads the first
 * field by position: the peer of the applet's frame in the page, through
 * which a dialog of the applet finds the browser's window. */
public class AppletPeer {
    public ObjectPeer windowPeer;

    private static final int EXPOSE = 1;

    private static class Pending {
        Pending next;
        ObjectPeer peer;
        StandardGUIEvent event; // null for a paint request
        int kind, x, y, width, height;
    }

    private Pending first, last;

    public synchronized void postEvent(StandardGUIEvent event) {
        Pending p = new Pending();
        p.peer = event.getPeer();
        p.event = event;
        append(p);
    }

    public synchronized void postPaint(ObjectPeer peer, int kind, int x, int y, int width, int height) {
        Pending p = new Pending();
        p.peer = peer;
        p.kind = kind;
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
        append(p);
    }

    /* Drops what waits for the peer, letting its native records go. */
    public synchronized void removeEventsFor(ObjectPeer peer) {
        Pending kept = null, keptLast = null;
        for (Pending p = first; p != null; p = p.next) {
            if (p.peer == peer) {
                if (p.event != null) {
                    p.event.dispose();
                }
            } else if (kept == null) {
                kept = keptLast = p;
            } else {
                keptLast.next = p;
                keptLast = p;
            }
        }
        if (keptLast != null) {
            keptLast.next = null;
        }
        first = kept;
        last = keptLast;
    }

    public synchronized int pendingCount() {
        int n = 0;
        for (Pending p = first; p != null; p = p.next) {
            n++;
        }
        return n;
    }

    /* Runs everything waiting, in order; the number run. */
    public int dispatchEvents() {
        int n = 0;
        for (Pending p = take(); p != null; p = take()) {
            if (p.event != null) {
                p.event.processEvent();
                p.event.dispose();
            } else if (p.kind == EXPOSE) {
                p.peer.handleExpose(0L, 0, p.x, p.y, p.width, p.height);
            } else {
                p.peer.handleRepaint(0L, 0, p.x, p.y, p.width, p.height);
            }
            n++;
        }
        return n;
    }

    private synchronized Pending take() {
        Pending p = first;
        if (p != null) {
            first = p.next;
            if (first == null) {
                last = null;
            }
        }
        return p;
    }

    private void append(Pending p) {
        if (last == null) {
            first = last = p;
        } else {
            last.next = p;
            last = p;
        }
    }
}
