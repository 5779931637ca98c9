package tg;

/* A Java loop that never waits: each turn moves the driven clock on a
 * millisecond (pass), so that time goes by only while it computes; and
 * the waits the tests make beside it. */
public class Spin {
    static volatile boolean stop;

    static native void pass(int millis);

    static int spin() {
        int turns = 0;
        while (!stop && turns < 20000) {
            pass(1);
            turns++;
        }
        return turns;
    }

    static void halt() {
        stop = true;
    }

    static void start() {
        stop = false;
    }

    static void nap(int millis) throws InterruptedException {
        Thread.sleep(millis);
    }

    static void waitOn(Object lock, int millis) throws InterruptedException {
        synchronized (lock) {
            lock.wait(millis);
        }
    }
}
