package java.lang;

/* A Thread whose init drops the group the VM gave it, so the primordial
 * thread ends up without one: the launcher must then describe an uncaught exception
 * itself. */
public class Thread implements Runnable {
    private char name[];
    private int priority;
    private Thread threadQ;
    private int PrivateInfo;
    private int eetop;
    private boolean single_step;
    private boolean daemon;
    private boolean stillborn;
    private Runnable target;
    private ThreadGroup group;
    private int initialStack;

    public Thread() {
    }

    private void init(ThreadGroup g, Runnable target, String name) {
        this.group = null;
        this.target = target;
    }

    public void run() {
    }
}
