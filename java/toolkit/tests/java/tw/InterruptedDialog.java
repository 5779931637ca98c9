package tw;

import java.awt.Dialog;
import java.awt.Frame;

/* A modal dialog whose show can be interrupted by another thread's call
 * between Java's marking the dialog visible and the peer's showModal: the
 * peer's show asks isModal there. */
public class InterruptedDialog extends Dialog {
    String action;  // the other thread's call in the next show, null: none

    public InterruptedDialog(Frame owner, String title) {
        super(owner, title, true);
    }

    public static void interruptNextShow(InterruptedDialog d, String action) { d.action = action; }

    public boolean isModal() {
        String call = action;
        if (call != null && isVisible()) {
            action = null;
            try {
                Other.now(call, this);
            } catch (InterruptedException e) {
                Log.add("interrupted");
            }
        }
        return super.isModal();
    }
}
