package tk;

import basis.awt.ObjectPeer;

/* A peer that logs each handler call: its name, the peer's tag, the time,
 * whether the record's address was given, then the arguments. */
public class RecordingPeer extends ObjectPeer {
    private final String tag;

    public RecordingPeer(String tag) {
        this.tag = tag;
    }

    void log(String what, long when, int data, String rest) {
        Log.add(what.concat(" ").concat(tag).concat(" t=").concat(Log.n(when)).concat(data != 0 ? " rec" : " norec")
                .concat(rest));
    }

    static String args(int a) {
        return " ".concat(Log.n(a));
    }

    static String args(int a, int b) {
        return args(a).concat(args(b));
    }

    static String args(int a, int b, int c) {
        return args(a, b).concat(args(c));
    }

    static String args(int a, int b, int c, int d) {
        return args(a, b).concat(args(c, d));
    }

    public void handleRepaint(long when, int data, int x, int y, int width, int height) {
        log("repaint", when, data, args(x, y, width, height));
    }
    public void handleExpose(long when, int data, int x, int y, int width, int height) {
        log("expose", when, data, args(x, y, width, height));
    }
    public void handleMouseMoved(long when, int data, int x, int y, int modifiers) {
        log("moved", when, data, args(x, y, modifiers));
    }
    public void handleMouseDrag(long when, int data, int x, int y, int modifiers) {
        log("drag", when, data, args(x, y, modifiers));
    }
    public void handleMouseEnter(long when, int data, int x, int y) {
        log("enter", when, data, args(x, y));
    }
    public void handleMouseExit(long when, int data, int x, int y) {
        log("exit", when, data, args(x, y));
    }
    public void handleResize(long when, int data, int width, int height, int unused1, int unused2) {
        log("resize", when, data, args(width, height, unused1, unused2));
    }
    public void handleMoved(long when, int data, int x, int y) {
        log("movedto", when, data, args(x, y));
    }
    public void handleQuit(long when) {
        log("quit", when, 0, "");
    }
    public void handleMouseDown(long when, int data, int x, int y, int clickCount, int modifiers) {
        log("down", when, data, args(x, y, clickCount, modifiers));
    }
    public void handleMouseUp(long when, int data, int x, int y, int clickCount, int modifiers) {
        log("up", when, data, args(x, y, clickCount, modifiers));
    }
    public void handleKeyPress(long when, int data, int x, int y, int key, int modifiers) {
        log("key", when, data, args(x, y, key, modifiers));
    }
    public void handleAction(long when, int data) {
        log("action", when, data, "");
    }
    public void handleAction(long when, int data, int index) {
        log("action", when, data, args(index));
    }
    public void handleAction(long when, int data, boolean state) {
        log("action", when, data, state ? " true" : " false");
    }
    public void handleListChanged(long when, int data, int index, boolean selected) {
        log("list", when, data, args(index).concat(selected ? " true" : " false"));
    }
    public void handleLineDown(long when, int data, int position) {
        log("linedown", when, data, args(position));
    }
    public void handleGotFocus(long when, int data, int a1, int a2, int a3, int a4) {
        log("gotfocus", when, data, args(a1, a2, a3, a4));
    }
    public void nativeDragLeave(long when, int data) {
        log("dragleave", when, data, "");
    }
}
