package tw;

import java.awt.Dialog;
import java.awt.Event;
import java.awt.Frame;

/* A frame that logs the window events it gets (and consumes them).  Its
 * next move may show a dialog (logging once show returns). */
public class LoggingFrame extends Frame {
    Dialog openOnMove;

    public LoggingFrame(String title) {
        super(title);
    }

    public boolean handleEvent(Event e) {
        if (e.id == Event.WINDOW_DESTROY) {
            Log.add("destroy ".concat(getTitle()));
            return true;
        }
        if (e.id == Event.WINDOW_MOVED) {
            Log.add("moved ".concat(getTitle()).concat(" ").concat(Log.n(e.x)).concat(" ").concat(Log.n(e.y)));
            Dialog d = openOnMove;
            openOnMove = null;
            if (d != null) {
                d.show();
                Log.add("returned ".concat(d.getTitle()));
            }
            return true;
        }
        return super.handleEvent(e);
    }
}
