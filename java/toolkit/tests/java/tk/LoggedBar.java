package tk;

import java.awt.Event;
import java.awt.MenuBar;
import java.awt.MenuItem;

/* A menu bar that logs the events its menus' items post up to it:
 * "event ID LABEL ARG" (the label of the target item). */
public class LoggedBar extends MenuBar {
    public boolean postEvent(Event e) {
        String label = e.target instanceof MenuItem ? ((MenuItem) e.target).getLabel() : "?";
        Log.add("event ".concat(Log.n(e.id)).concat(" ").concat(label).concat(" ").concat(String.valueOf(e.arg)));
        return true;
    }
}
