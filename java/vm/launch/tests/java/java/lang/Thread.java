package java.lang;

/* The invocation tests' Thread: the VM's fields in the VM's order, and
 * the constructor and exit method that attaching and detaching call, each
 * counting its calls. */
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

    static int constructed;
    static int exited;

    public Thread() {
    }

    public Thread(ThreadGroup group, Runnable target) {
        this.group = group;
        this.target = target;
        constructed++;
    }

    private void init(ThreadGroup g, Runnable target, String name) {
        this.group = g;
        this.target = target;
    }

    private void exit() {
        exited++;
        group = null;
    }

    public void run() {
    }
}
