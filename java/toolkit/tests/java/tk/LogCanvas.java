package tk;

import java.awt.Canvas;
import java.awt.Color;
import java.awt.Event;

/* A canvas that logs every event it is posted: its id's name, its tag,
 * position, key, modifiers and click count.  What its handleEvent answers
 * and how it changes key events are the tests' settings. */
public class LogCanvas extends Canvas {
    public static boolean consume;
    public static int newKey = -1;        // >= 0: key events get this key
    public static int newModifiers = -1;  // >= 0: key events get these modifiers

    public final String tag;

    public LogCanvas(String tag, int x, int y, int width, int height, Color background) {
        this.tag = tag;
        reshape(x, y, width, height);
        if (background != null) setBackground(background);
    }

    public static void configure(boolean consumes, int key, int modifiers) {
        consume = consumes;
        newKey = key;
        newModifiers = modifiers;
    }

    public static void reset() {
        configure(false, -1, -1);
    }

    static String name(int id) {
        switch (id) {
        case Event.MOUSE_DOWN: return "down";
        case Event.MOUSE_UP: return "up";
        case Event.MOUSE_MOVE: return "move";
        case Event.MOUSE_DRAG: return "drag";
        case Event.MOUSE_ENTER: return "enter";
        case Event.MOUSE_EXIT: return "exit";
        case Event.KEY_PRESS: return "key";
        case Event.KEY_RELEASE: return "keyup";
        case Event.KEY_ACTION: return "action";
        case Event.KEY_ACTION_RELEASE: return "actionup";
        case Event.GOT_FOCUS: return "gotfocus";
        case Event.LOST_FOCUS: return "lostfocus";
        default: return Log.n(id);
        }
    }

    public boolean handleEvent(Event e) {
        String line = name(e.id).concat(" ").concat(tag).concat(" t=").concat(Log.n(e.when))
                .concat(RecordingPeer.args(e.x, e.y)).concat(" key=").concat(Log.n(e.key))
                .concat(" mods=").concat(Log.n(e.modifiers)).concat(" clicks=").concat(Log.n(e.clickCount));
        Log.add(line);
        if (e.id >= Event.KEY_PRESS && e.id <= Event.KEY_ACTION_RELEASE) {
            if (newKey >= 0) e.key = newKey;
            if (newModifiers >= 0) e.modifiers = newModifiers;
        }
        return consume;
    }
}
