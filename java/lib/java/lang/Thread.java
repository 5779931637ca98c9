package java.lang;

/* A thread of Java code.  The VM reads and writes these fields in this
 * order (the name as a char array, the runtime thread in PrivateInfo, the
 * environment in eetop, the stopped flag in stillborn, the first Java
 * stack segment start makes in initialStack); the primordial thread's
 * object is made without a constructor, and VM creation hands the "main"
 * thread group to init.  A thread joins its group when it is made and
 * leaves it in exit, which the VM calls once run has ended; exit wakes
 * whoever joins the thread. */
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
    // The debugger's: its hook, the thread's current state as a debugger
    // stopped it, and whether the debugger suspended the thread.
    private corvane.debug.ThreadHook debuggerHook;
    private corvane.debug.ThreadState debugState;
    private boolean debugSuspended;

    public final static int MIN_PRIORITY = 1;
    public final static int NORM_PRIORITY = 5;
    public final static int MAX_PRIORITY = 10;

    // The number the next unnamed thread is called by.
    private static int nextNumber;

    private static synchronized int nextNumber() {
        return nextNumber++;
    }

    private static String unnamed() {
        return "Thread-".concat(Integer.toString(nextNumber()));
    }

    public Thread() {
        init(null, null, unnamed());
    }

    public Thread(Runnable target) {
        init(null, target, unnamed());
    }

    public Thread(ThreadGroup group, Runnable target) {
        init(group, target, unnamed());
    }

    public Thread(String name) {
        init(null, null, name);
    }

    public Thread(ThreadGroup group, String name) {
        init(group, null, name);
    }

    public Thread(Runnable target, String name) {
        init(null, target, name);
    }

    public Thread(ThreadGroup group, Runnable target, String name) {
        init(group, target, name);
    }

    // The group (the creator's when none is given), the target and the
    // name; priority and daemon state come from the creator, the priority
    // no higher than the group allows.
    private void init(ThreadGroup g, Runnable target, String name) {
        Thread parent = currentThread();
        if (g == null && parent != null) {
            g = parent.getThreadGroup();
        }
        this.group = g;
        this.target = target;
        setName(name);
        if (parent != null && parent != this) {
            this.daemon = parent.isDaemon();
            this.priority = parent.getPriority();
        } else if (this.priority == 0) {
            this.priority = NORM_PRIORITY;
        }
        if (g != null) {
            if (this.priority > g.getMaxPriority()) {
                this.priority = g.getMaxPriority();
            }
            g.add(this);
        }
    }

    public static native Thread currentThread();

    public static native void yield();

    public static native void sleep(long millis) throws InterruptedException;

    public static void sleep(long millis, int nanos) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
        sleep(nanos >= 500000 || (nanos != 0 && millis == 0) ? millis + 1 : millis);
    }

    /** Runs run() on a new thread; a thread starts once. */
    public native synchronized void start();

    public void run() {
        if (target != null) {
            target.run();
        }
    }

    // Called by the VM on the ending thread once run is over.
    private void exit() {
        ThreadGroup g = group;
        if (g != null) {
            g.remove(this);
            group = null;
        }
        target = null;
        synchronized (this) {
            notifyAll();
        }
    }

    public final void stop() {
        stop0(new ThreadDeath());
    }

    public final synchronized void stop(Throwable thrown) {
        stop0(thrown);
    }

    public void interrupt() {
        interrupt0();
    }

    public static boolean interrupted() {
        return currentThread().isInterrupted(true);
    }

    public boolean isInterrupted() {
        return isInterrupted(false);
    }

    private native boolean isInterrupted(boolean clear);

    public final native boolean isAlive();

    public final void suspend() {
        suspend0();
    }

    public final void resume() {
        resume0();
    }

    public final void setPriority(int newPriority) {
        if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY) {
            throw new IllegalArgumentException();
        }
        if (group != null && newPriority > group.getMaxPriority()) {
            newPriority = group.getMaxPriority();
        }
        priority = newPriority;
        setPriority0(newPriority);
    }

    public final int getPriority() {
        return priority;
    }

    public final void setName(String name) {
        char[] chars = new char[name.length()];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = name.charAt(i);
        }
        this.name = chars;
    }

    public final String getName() {
        return new String(name);
    }

    public final ThreadGroup getThreadGroup() {
        return group;
    }

    public static int activeCount() {
        return currentThread().getThreadGroup().activeCount();
    }

    public native int countStackFrames();

    /** Waits until the thread has ended, or millis have passed (0: no limit). */
    public final synchronized void join(long millis) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (millis == 0) {
            while (isAlive()) {
                wait(0);
            }
            return;
        }
        long until = System.currentTimeMillis() + millis;
        while (isAlive()) {
            long left = until - System.currentTimeMillis();
            if (left <= 0) {
                break;
            }
            wait(left);
        }
    }

    public final void join() throws InterruptedException {
        join(0);
    }

    public final void setDaemon(boolean on) {
        if (isAlive()) {
            throw new IllegalThreadStateException();
        }
        daemon = on;
    }

    public final boolean isDaemon() {
        return daemon;
    }

    public void checkAccess() {
    }

    public String toString() {
        String text = "Thread[".concat(getName()).concat(",").concat(Integer.toString(getPriority()));
        if (group != null) {
            text = text.concat(",").concat(group.getName());
        }
        return text.concat("]");
    }

    private native void setPriority0(int newPriority);

    private native void stop0(Object thrown);

    private native void suspend0();

    private native void resume0();

    private native void interrupt0();
}
