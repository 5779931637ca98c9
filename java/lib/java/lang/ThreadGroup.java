package java.lang;

import corvane.misc.ErrorConsole;

/* A group of threads and of smaller groups.  The VM reads the parent and
 * the name first, in this order; the root group "system" comes from the
 * constructor without arguments, which only the VM calls.  A thread's
 * uncaught exception reaches its group's uncaughtException, which hands
 * it up to the root; the root prints it as the VM describes an uncaught
 * exception (a ThreadDeath silently ends its thread). */
public class ThreadGroup {
    ThreadGroup parent;
    String name;
    int maxPriority;
    boolean daemon;
    int nthreads;
    Thread threads[];
    int ngroups;
    ThreadGroup groups[];

    ThreadGroup() {
        this.name = "system";
        this.maxPriority = Thread.MAX_PRIORITY;
    }

    public ThreadGroup(String name) {
        this(Thread.currentThread().getThreadGroup(), name);
    }

    public ThreadGroup(ThreadGroup parent, String name) {
        if (parent == null) {
            throw new NullPointerException();
        }
        this.parent = parent;
        this.name = name;
        this.maxPriority = parent.maxPriority;
        this.daemon = parent.daemon;
        parent.add(this);
    }

    public final String getName() {
        return name;
    }

    public final ThreadGroup getParent() {
        return parent;
    }

    public final int getMaxPriority() {
        return maxPriority;
    }

    public final void setMaxPriority(int priority) {
        if (priority < Thread.MIN_PRIORITY || priority > Thread.MAX_PRIORITY) {
            return;
        }
        maxPriority = parent != null && priority > parent.maxPriority ? parent.maxPriority : priority;
        for (int i = 0; i < ngroups; i++) {
            groups[i].setMaxPriority(priority);
        }
    }

    public final boolean isDaemon() {
        return daemon;
    }

    public final void setDaemon(boolean on) {
        daemon = on;
    }

    public final boolean parentOf(ThreadGroup g) {
        for (; g != null; g = g.parent) {
            if (g == this) {
                return true;
            }
        }
        return false;
    }

    /** The threads of this group and of the groups below it. */
    public synchronized int activeCount() {
        int n = nthreads;
        for (int i = 0; i < ngroups; i++) {
            n += groups[i].activeCount();
        }
        return n;
    }

    public synchronized int activeGroupCount() {
        int n = ngroups;
        for (int i = 0; i < ngroups; i++) {
            n += groups[i].activeGroupCount();
        }
        return n;
    }

    /** The group's threads (and those below it, when asked) into list: how many. */
    public int enumerate(Thread list[], boolean recurse) {
        return enumerate(list, 0, recurse);
    }

    private synchronized int enumerate(Thread list[], int n, boolean recurse) {
        for (int i = 0; i < nthreads && n < list.length; i++) {
            list[n++] = threads[i];
        }
        for (int i = 0; recurse && i < ngroups; i++) {
            n = groups[i].enumerate(list, n, true);
        }
        return n;
    }

    public final void stop() {
        Thread[] list = snapshot();
        for (int i = 0; i < list.length; i++) {
            list[i].stop();
        }
    }

    private synchronized Thread[] snapshot() {
        Thread[] list = new Thread[nthreads];
        for (int i = 0; i < nthreads; i++) {
            list[i] = threads[i];
        }
        return list;
    }

    synchronized void add(Thread t) {
        if (threads == null) {
            threads = new Thread[4];
        } else if (nthreads == threads.length) {
            Thread[] more = new Thread[nthreads * 2];
            System.arraycopy(threads, 0, more, 0, nthreads);
            threads = more;
        }
        threads[nthreads++] = t;
    }

    synchronized void remove(Thread t) {
        for (int i = 0; i < nthreads; i++) {
            if (threads[i] == t) {
                System.arraycopy(threads, i + 1, threads, i, --nthreads - i);
                threads[nthreads] = null;
                return;
            }
        }
    }

    private synchronized void add(ThreadGroup g) {
        if (groups == null) {
            groups = new ThreadGroup[4];
        } else if (ngroups == groups.length) {
            ThreadGroup[] more = new ThreadGroup[ngroups * 2];
            System.arraycopy(groups, 0, more, 0, ngroups);
            groups = more;
        }
        groups[ngroups++] = g;
    }

    /** What a thread of the group threw and did not catch. */
    public void uncaughtException(Thread t, Throwable e) {
        if (parent != null) {
            parent.uncaughtException(t, e);
        } else if (!(e instanceof ThreadDeath)) {
            String head = "Exception in thread \"".concat(t.getName()).concat("\" ");
            java.io.PrintStream err = System.err;
            if (err != null) {
                err.print(head);
                e.printStackTrace();
            } else {
                ErrorConsole.print(head);
                ErrorConsole.println(e.toString());
                e.printStackTrace0(ErrorConsole.stream());
            }
        }
    }

    public String toString() {
        return getClass().getName().concat("[name=").concat(name).concat(",maxpri=")
            .concat(Integer.toString(maxPriority)).concat("]");
    }
}
