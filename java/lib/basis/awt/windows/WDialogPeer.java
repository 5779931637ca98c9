package basis.awt.windows;

import java.awt.Dialog;
import java.awt.peer.DialogPeer;

/* The peer of a dialog.  Showing a modal dialog disables the program's
 * other windows and runs the toolkit's events on the calling thread until
 * the dialog is hidden. */
public class WDialogPeer extends WWindowPeer implements DialogPeer {
    public WDialogPeer(Dialog target) {
        super(target);
    }

    protected native void create(WComponentPeer parent);

    public void show() {
        if (((Dialog) target).isModal()) showModal(true);
        else super.show();
    }

    public void hide() {
        if (((Dialog) target).isModal()) hideModal();
        else super.hide();
    }

    public native void setTitle(String title);

    public native void setResizable(boolean resizable);

    /* With wait, returns only once the dialog is hidden. */
    public native void showModal(boolean wait);

    public native void hideModal();

    /* Disables the browser window that holds the dialog's applet. */
    public native void disableBrowser();
}
