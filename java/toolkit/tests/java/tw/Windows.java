package tw;

import java.awt.Color;
import java.awt.Component;
import java.awt.Container;
import java.awt.Dialog;
import java.awt.Frame;
import java.awt.Insets;
import java.awt.Panel;
import java.awt.Window;
import corvane.applet.AppletPeer;
import corvane.applet.EmbeddedAppletFrame;

/* What the windows tests make and ask, one call each. */
public class Windows {
    public static Frame frame(String title, int x, int y, int width, int height, boolean warn) {
        Warden.warnFromNowOn(warn);
        Frame f = new LoggingFrame(title);
        f.reshape(x, y, width, height);
        f.setBackground(Color.lightGray);
        f.show();
        tk.Keep.keep(f);
        return f;
    }

    public static Window window(Frame owner, int x, int y, int width, int height, boolean warn) {
        Warden.warnFromNowOn(warn);
        Window w = new Window(owner);
        w.reshape(x, y, width, height);
        w.show();
        tk.Keep.keep(w);
        return w;
    }

    public static Dialog dialog(Frame owner, String title, boolean modal, int x, int y, int width, int height) {
        Warden.warnFromNowOn(false);
        Dialog d = new Dialog(owner, title, modal);
        d.reshape(x, y, width, height);
        d.addNotify();
        tk.Keep.keep(d);
        return d;
    }

    public static Dialog interruptedDialog(Frame owner, String title, int x, int y, int width, int height) {
        Warden.warnFromNowOn(false);
        Dialog d = new InterruptedDialog(owner, title);
        d.reshape(x, y, width, height);
        d.addNotify();
        tk.Keep.keep(d);
        return d;
    }

    public static Panel panel(Container parent, int x, int y, int width, int height) {
        Panel p = new Panel();
        p.reshape(x, y, width, height);
        if (parent != null) parent.add(p);
        else p.addNotify();
        tk.Keep.keep(p);
        return p;
    }

    public static Area area(Container parent, String tag, int x, int y, int width, int height, Dialog dialog) {
        Area a = new Area(tag, x, y, width, height);
        a.dialog = dialog;
        parent.add(a);
        return a;
    }

    public static EmbeddedAppletFrame appletFrame(AppletPeer applet, int frameInfo, int width, int height) {
        EmbeddedAppletFrame f =
            new EmbeddedAppletFrame(applet, "http://example.org/page.html", "http://example.org/", width, height,
                                    frameInfo);
        f.show();
        tk.Keep.keep(f);
        return f;
    }

    public static String insets(Container c) {
        Insets i = c.insets();
        return Log.n(i.top).concat(" ").concat(Log.n(i.left)).concat(" ").concat(Log.n(i.bottom)).concat(" ")
            .concat(Log.n(i.right));
    }

    public static String place(Component c) {
        return Log.n(c.bounds().x).concat(" ").concat(Log.n(c.bounds().y));
    }

    public static void show(Component c) { c.show(); }

    /* The frame's next move shows the dialog. */
    public static void openOnMove(LoggingFrame f, Dialog d) { f.openOnMove = d; }

    public static void hide(Component c) { c.hide(); }

    public static void reshape(Component c, int x, int y, int width, int height) { c.reshape(x, y, width, height); }

    public static void setCursor(Frame f, int type) { f.setCursor(type); }

    public static void setTitle(Frame f, String title) { f.setTitle(title); }

    public static void setDialogTitle(Dialog d, String title) { d.setTitle(title); }

    public static void setResizable(Component c, boolean resizable) {
        if (c instanceof Frame) ((Frame) c).setResizable(resizable);
        else ((Dialog) c).setResizable(resizable);
    }

    public static void toFront(Window w) { w.toFront(); }

    public static void toBack(Window w) { w.toBack(); }

    /* A modal dialog shown without waiting. */
    public static void showModalNoWait(Dialog d) {
        ((basis.awt.windows.WDialogPeer) d.getPeer()).showModal(false);
    }

    public static void hideModal(Dialog d) {
        ((basis.awt.windows.WDialogPeer) d.getPeer()).hideModal();
    }

    public static void disableBrowser(Dialog d) {
        ((basis.awt.windows.WDialogPeer) d.getPeer()).disableBrowser();
    }

    public static void dispose(Window w) { w.dispose(); }
}
