package java.awt;

import java.awt.image.ColorModel;
import java.awt.peer.CanvasPeer;
import java.awt.peer.CheckboxMenuItemPeer;
import java.awt.peer.ChoicePeer;
import java.awt.peer.ListPeer;
import java.awt.peer.MenuBarPeer;
import java.awt.peer.MenuItemPeer;
import java.awt.peer.MenuPeer;
import java.awt.peer.ScrollbarPeer;

/* What a window toolkit offers the rest of the library.  The first toolkit
 * made is the default one; without one, getDefaultToolkit makes the
 * system's own. */
public abstract class Toolkit {
    private static final Object lock = new Object();
    private static Toolkit defaultToolkit;

    protected Toolkit() {
        synchronized (lock) {
            if (defaultToolkit == null) defaultToolkit = this;
        }
    }

    public static Toolkit getDefaultToolkit() {
        synchronized (lock) {
            if (defaultToolkit != null) return defaultToolkit;
        }
        try {
            Class.forName("sun.awt.windows.WToolkit").newInstance();
        } catch (Exception e) {
            throw new InternalError("no window toolkit: ".concat(e.toString()));
        }
        synchronized (lock) {
            return defaultToolkit;
        }
    }

    protected abstract CanvasPeer createCanvas(Canvas target);

    protected abstract ListPeer createList(List target);

    protected abstract ChoicePeer createChoice(Choice target);

    protected abstract ScrollbarPeer createScrollbar(Scrollbar target);

    protected abstract MenuBarPeer createMenuBar(MenuBar target);

    protected abstract MenuPeer createMenu(Menu target);

    protected abstract MenuItemPeer createMenuItem(MenuItem target);

    protected abstract CheckboxMenuItemPeer createCheckboxMenuItem(CheckboxMenuItem target);

    public abstract int getScreenResolution();

    public abstract ColorModel getColorModel();

    public abstract void sync();
}
