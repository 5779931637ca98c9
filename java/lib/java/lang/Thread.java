package java.lang;

/* A thread of Java code.  The VM reads and writes these fields in this
 * order (the name as a char array, the runtime thread in PrivateInfo, the
 * environment in eetop); the primordial thread's object is made without a
 * constructor, so Thread() touches neither System nor the name.  VM
 * creation hands the "main" thread group to init. */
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
