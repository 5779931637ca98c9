package java.lang;

/* The tests' Thread: the fields the VM uses, in the VM's order, and the
 * init that the "main" thread group is handed to. */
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
        this.group = g;
        this.target = target;
    }

    public void run() {
    }
}
