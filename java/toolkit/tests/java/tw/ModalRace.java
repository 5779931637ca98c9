package tw;

import java.awt.Dialog;

/* The hiding half of a race: a thread that, round after round, waits until
 * the dialog counts as visible (another thread's show has begun), lets that
 * thread run a number of turns that changes from round to round, so that
 * its hide lands at different points of the show, and hides the dialog (or
 * disposes of it, every so many rounds). */
public class ModalRace extends Thread {
    final Dialog dialog;
    final int disposeEvery;  // every so many rounds dispose instead of hide (0: never)
    int hidden;  // the last round whose hide returned
    boolean finished;

    ModalRace(Dialog dialog, int disposeEvery) {
        this.dialog = dialog;
        this.disposeEvery = disposeEvery;
    }

    public static ModalRace start(Dialog d, int disposeEvery) {
        ModalRace race = new ModalRace(d, disposeEvery);
        race.start();
        return race;
    }

    public void run() {
        for (int round = 1; awaitShow(); round++) {
            for (int turn = round % 29; turn > 0; turn--) yield();
            if (disposeEvery > 0 && round % disposeEvery == 0) dialog.dispose();
            else dialog.hide();
            synchronized (this) {
                hidden = round;
                notifyAll();
            }
        }
    }

    /* Until the dialog is visible; false once finished.  Now and then it
     * sleeps for a tick of the clock, so that while a show never comes the
     * clock (and a watchdog on it) still moves on. */
    boolean awaitShow() {
        for (int spins = 1; !dialog.isVisible(); spins++) {
            if (isFinished()) return false;
            if (spins % 1000 != 0) {
                yield();
            } else {
                try {
                    sleep(100);
                } catch (InterruptedException e) {
                    return false;
                }
            }
        }
        return !isFinished();
    }

    synchronized boolean isFinished() { return finished; }

    /* Whether the hide of the round has returned, waiting for it up to a
     * minute of the clock (which moves on only while every thread waits). */
    public synchronized boolean awaitHidden(int round) throws InterruptedException {
        if (hidden < round) wait(60000);
        return hidden >= round;
    }

    public synchronized void finish() {
        finished = true;
    }
}
