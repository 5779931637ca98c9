package java.awt.peer;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Event;
import java.awt.Font;
import java.awt.Graphics;
import java.awt.Image;

/* What a component asks of the toolkit's half of it. */
public interface ComponentPeer {
    void show();

    void hide();

    void enable();

    void disable();

    void reshape(int x, int y, int width, int height);

    /* The size the control would like for what it shows. */
    Dimension preferredSize();

    /* The smallest size at which it shows that. */
    Dimension minimumSize();

    void setForeground(Color c);

    void setBackground(Color c);

    void setFont(Font f);

    void requestFocus();

    void nextFocus();

    /* Hands back an event no component consumed; true when the toolkit
     * took it (its native message was passed on). */
    boolean handleEvent(Event e);

    void repaint(long tm, int x, int y, int width, int height);

    /* A context drawing into the component (null when it cannot draw). */
    Graphics getGraphics();

    /* An offscreen image of that size to draw into. */
    Image createImage(int width, int height);

    void dispose();
}
