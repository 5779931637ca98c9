package basis.awt.windows;

import java.awt.Button;
import java.awt.Canvas;
import java.awt.Checkbox;
import java.awt.CheckboxMenuItem;
import java.awt.Choice;
import java.awt.Dialog;
import java.awt.Frame;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Label;
import java.awt.Image;
import java.awt.List;
import java.awt.Menu;
import java.awt.MenuBar;
import java.awt.MenuItem;
import java.awt.Panel;
import java.awt.Scrollbar;
import java.awt.TextArea;
import java.awt.TextField;
import java.awt.Toolkit;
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
import corvane.applet.AppletPeer;
import java.util.Hashtable;
import basis.awt.ObjectPeer;
import basis.awt.image.GifImageSource;
import basis.awt.image.OffScreenImage;
import basis.awt.image.ToolkitImage;

/* The window toolkit over the native library.  Making one creates the
 * native toolkit and its dispatch window; a Java thread that calls
 * callbackLoop then runs the handlers of the queued events until the
 * library shuts down.  Events of an applet's objects are handed to the
 * applet's side at once through the three methods the natives call. */
public class WToolkit extends Toolkit {
    private final Hashtable imagesByName = new Hashtable();  // getImage's, kept for the next ask
    private final Hashtable metricsByFont = new Hashtable();  // getFontMetrics', measured once a font

    public WToolkit() {
        init(null);
    }

    private native void init(Object unused);

    public native void callbackLoop();

    public native void eventLoop();

    public native int getScreenWidth();

    public native int getScreenHeight();

    public native int getScreenResolution();

    native ColorModel makeColorModel();

    public native void sync();

    native void notImplemented();

    protected CanvasPeer createCanvas(Canvas target) {
        return new WCanvasPeer(target);
    }

    protected ListPeer createList(List target) {
        return new WListPeer(target);
    }

    protected ChoicePeer createChoice(Choice target) {
        return new WChoicePeer(target);
    }

    protected ScrollbarPeer createScrollbar(Scrollbar target) {
        return new WScrollbarPeer(target);
    }

    protected TextFieldPeer createTextField(TextField target) {
        return new WTextFieldPeer(target);
    }

    protected TextAreaPeer createTextArea(TextArea target) {
        return new WTextAreaPeer(target);
    }

    protected LabelPeer createLabel(Label target) {
        return new WLabelPeer(target);
    }

    protected ButtonPeer createButton(Button target) {
        return new WButtonPeer(target);
    }

    protected CheckboxPeer createCheckbox(Checkbox target) {
        return new WCheckboxPeer(target);
    }

    protected MenuBarPeer createMenuBar(MenuBar target) {
        return new WMenuBarPeer(target);
    }

    protected MenuPeer createMenu(Menu target) {
        return new WMenuPeer(target);
    }

    protected MenuItemPeer createMenuItem(MenuItem target) {
        return new WMenuItemPeer(target);
    }

    protected CheckboxMenuItemPeer createCheckboxMenuItem(CheckboxMenuItem target) {
        return new WCheckboxMenuItemPeer(target);
    }

    protected PanelPeer createPanel(Panel target) {
        return new WPanelPeer(target);
    }

    protected WindowPeer createWindow(java.awt.Window target) {
        return new WWindowPeer(target);
    }

    protected FramePeer createFrame(Frame target) {
        return new WFramePeer(target);
    }

    protected DialogPeer createDialog(Dialog target) {
        return new WDialogPeer(target);
    }

    /* The dispatcher: a daemon thread in callbackLoop, so that a program
     * ends when its own threads do. */
    protected void startEvents() {
        Thread dispatcher = new Thread(new Runnable() {
            public void run() {
                callbackLoop();
            }
        }, "AWT-Callback");
        dispatcher.setDaemon(true);
        dispatcher.start();
    }

    public FontMetrics getFontMetrics(Font font) {
        synchronized (metricsByFont) {
            FontMetrics metrics = (FontMetrics) metricsByFont.get(font);
            if (metrics == null) {
                metrics = new WFontMetrics(font);
                metricsByFont.put(font, metrics);
            }
            return metrics;
        }
    }

    public ColorModel getColorModel() {
        return makeColorModel();
    }

    public Image getImage(String filename) {
        synchronized (imagesByName) {
            Image image = (Image) imagesByName.get(filename);
            if (image == null) {
                image = new ToolkitImage(new GifImageSource(filename));
                imagesByName.put(filename, image);
            }
            return image;
        }
    }

    public Image createImage(ImageProducer producer) {
        return new ToolkitImage(producer);
    }

    public Image createImage(byte data[], int offset, int length) {
        return new ToolkitImage(new GifImageSource(data, offset, length));
    }

    /* An offscreen image is always complete. */
    public boolean prepareImage(Image image, int width, int height, ImageObserver observer) {
        if (image instanceof ToolkitImage) return ((ToolkitImage) image).prepare(width, height, observer);
        return image instanceof OffScreenImage;
    }

    public int checkImage(Image image, int width, int height, ImageObserver observer) {
        if (image instanceof ToolkitImage) return ((ToolkitImage) image).check();
        return image instanceof OffScreenImage
            ? ImageObserver.WIDTH | ImageObserver.HEIGHT | ImageObserver.SOMEBITS | ImageObserver.ALLBITS : 0;
    }

    /* The applet's side takes the native record over. */
    public void sendEvent(AppletPeer applet, int nativeEvent, ObjectPeer peer) {
        applet.postEvent(new StandardGUIEvent(nativeEvent, peer));
    }

    public void sendPaintEvent(AppletPeer applet, ObjectPeer peer, int kind, int x, int y, int width, int height) {
        applet.postPaint(peer, kind, x, y, width, height);
    }

    public void removeEventsForObject(ObjectPeer peer) {
        if (peer.appletPeer != null) {
            peer.appletPeer.removeEventsFor(peer);
        }
    }
}
