package java.awt;

import java.awt.image.ColorModel;
import java.awt.peer.ButtonPeer;
import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;
import java.awt.peer.CanvasPeer;
import java.awt.peer.CheckboxPeer;
import java.awt.peer.CheckboxMenuItemPeer;
import java.awt.peer.ChoicePeer;
import java.awt.peer.DialogPeer;
import java.awt.peer.FramePeer;
import java.awt.peer.LabelPeer;
import java.awt.peer.ListPeer;
import java.awt.peer.MenuBarPeer;
import java.awt.peer.MenuItemPeer;
import java.awt.peer.MenuPeer;
import java.awt.peer.PanelPeer;
import java.awt.peer.ScrollbarPeer;
import java.awt.peer.TextAreaPeer;
import java.awt.peer.TextFieldPeer;
import java.awt.peer.WindowPeer;

/* What a window toolkit offers the rest of the library.  The first toolkit
 * made is the default one; without one, getDefaultToolkit makes the
 * system's own. */
public abstract class Toolkit {
    private static final Object lock = new Object();
    private static Toolkit defaultToolkit;
    private static Font dialogFont;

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
            ((Toolkit) Class.forName("basis.awt.windows.WToolkit").newInstance()).startEvents();
        } catch (Exception e) {
            throw new InternalError("no window toolkit: ".concat(e.toString()));
        }
        synchronized (lock) {
            return defaultToolkit;
        }
    }

    /* The font of a window that was given none. */
    static synchronized Font defaultFont() {
        if (dialogFont == null) dialogFont = new Font("Dialog", Font.PLAIN, 12);
        return dialogFont;
    }

    /* A toolkit getDefaultToolkit made has nobody else to run its events:
     * it starts what runs them. */
    protected void startEvents() {}

    protected abstract CanvasPeer createCanvas(Canvas target);

    protected abstract ListPeer createList(List target);

    protected abstract ChoicePeer createChoice(Choice target);

    protected abstract ScrollbarPeer createScrollbar(Scrollbar target);

    protected abstract TextFieldPeer createTextField(TextField target);

    protected abstract TextAreaPeer createTextArea(TextArea target);

    protected abstract LabelPeer createLabel(Label target);

    protected abstract ButtonPeer createButton(Button target);

    protected abstract CheckboxPeer createCheckbox(Checkbox target);

    protected abstract MenuBarPeer createMenuBar(MenuBar target);

    protected abstract MenuPeer createMenu(Menu target);

    protected abstract MenuItemPeer createMenuItem(MenuItem target);

    protected abstract CheckboxMenuItemPeer createCheckboxMenuItem(CheckboxMenuItem target);

    protected abstract PanelPeer createPanel(Panel target);

    protected abstract WindowPeer createWindow(Window target);

    protected abstract FramePeer createFrame(Frame target);

    protected abstract DialogPeer createDialog(Dialog target);

    public abstract int getScreenResolution();

    /* The measures of a font on the screen. */
    public abstract FontMetrics getFontMetrics(Font font);

    public abstract ColorModel getColorModel();

    public abstract void sync();

    /* The image of a GIF file (the same image for the same name). */
    public abstract Image getImage(String filename);

    public abstract Image createImage(ImageProducer producer);

    /* The image of GIF data. */
    public Image createImage(byte data[]) {
        return createImage(data, 0, data.length);
    }

    public abstract Image createImage(byte data[], int offset, int length);

    /* Has the image made at that size (-1, -1: its own); true when it is
     * complete. */
    public abstract boolean prepareImage(Image image, int width, int height, ImageObserver observer);

    /* The ImageObserver flags of the image at that size, making nothing. */
    public abstract int checkImage(Image image, int width, int height, ImageObserver observer);
}
