package sd;

/* A thread that parks three frames deep (run, a, b: b calls the wait
 * native itself) until released, for the debugger classes to walk while
 * it waits. */
public class Parked extends Thread {
    private final Object lock = new Object();
    private boolean parked;
    private boolean released;

    public void run() {
        a();
    }

    void a() {
        b();
    }

    void b() {
        synchronized (lock) {
            parked = true;
            lock.notifyAll();
            while (!released) {
                try {
                    lock.wait(0);
                } catch (InterruptedException e) {
                }
            }
        }
    }

    /* Returns once the thread waits in b. */
    void awaitParked() {
        synchronized (lock) {
            while (!parked) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                }
            }
        }
    }

    void release() {
        synchronized (lock) {
            released = true;
            lock.notifyAll();
        }
    }
}
