package tw;

import java.awt.Color;
import java.awt.Dialog;
import java.awt.Event;
import java.awt.Panel;

/* A panel that logs its mouse downs by tag.  One whose dialog is set
 * shows that dialog when pressed (tag "open": logging once show returns),
 * hides it (tag "close") or disposes of it (tag "dispose"). */
public class Area extends Panel {
    final String tag;
    Dialog dialog;

    public Area(String tag, int x, int y, int width, int height) {
        this.tag = tag;
        reshape(x, y, width, height);
        setBackground(Color.white);
    }

    public boolean mouseDown(Event e, int x, int y) {
        Log.add("down ".concat(tag));
        if (dialog != null && tag.equals("open")) {
            dialog.show();
            Log.add("returned ".concat(tag));
        } else if (dialog != null && tag.equals("close")) {
            dialog.hide();
            Log.add("hidden");
        } else if (dialog != null && tag.equals("dispose")) {
            dialog.dispose();
            Log.add("disposed");
        }
        return true;
    }
}
