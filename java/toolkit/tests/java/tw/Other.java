package tw;

import java.awt.Dialog;
import java.awt.Window;
import basis.awt.windows.WDialogPeer;

/* A call on a window from another thread: hide, dispose, show, or the
 * dialog peer's own showModal (waiting).  `now` waits until the call has
 * returned; `later` starts it after a pause of the clock, which passes only
 * while every thread waits (so it comes once the caller waits). */
public class Other extends Thread {
    final String action;
    final Window window;
    final long pause;

    Other(String action, Window window, long pause) {
        this.action = action;
        this.window = window;
        this.pause = pause;
    }

    public void run() {
        try {
            if (pause > 0) sleep(pause);
        } catch (InterruptedException e) {
            return;
        }
        if (action.equals("hide")) window.hide();
        else if (action.equals("dispose")) window.dispose();
        else if (action.equals("show")) window.show();
        else if (action.equals("showModal")) ((WDialogPeer) window.getPeer()).showModal(true);
        Log.add(action.concat(" done"));
    }

    public static void now(String action, Window window) throws InterruptedException {
        Other other = new Other(action, window, 0);
        other.start();
        other.join();
    }

    public static void later(String action, Window window, int millis) {
        new Other(action, window, millis).start();
    }

    /* Sleeps on the calling thread (the clock moves on while every thread
     * waits). */
    public static void pause(int millis) throws InterruptedException {
        sleep(millis);
    }

    /* Whether the dialog counts as visible to Java. */
    public static boolean visible(Dialog d) { return d.isVisible(); }
}
