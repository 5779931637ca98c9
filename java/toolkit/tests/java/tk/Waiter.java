package tk;

/* Waits on an object's monitor until it is notified, then logs it. */
public class Waiter {
    public static void waitOn(Object o) {
        synchronized (o) {
            try {
                o.wait();
                Log.add("woken");
            } catch (InterruptedException e) {
                Log.add("interrupted");
            }
        }
    }
}
