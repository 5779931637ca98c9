package java.lang;

/* A group of threads.  The VM reads the parent and the name first, in this
 * order; the root group "system" comes from the constructor without
 * arguments, which only the VM calls. */
public class ThreadGroup {
    ThreadGroup parent;
    String name;
    int maxPriority;

    ThreadGroup() {
        this.name = "system";
        this.maxPriority = 10;
    }

    public ThreadGroup(String name) {
        this.name = name;
        this.maxPriority = 10;
    }

    /* What a thread of the group did not catch goes up to the root group,
     * which drops it. */
    public void uncaughtException(Thread thread, Throwable thrown) {
        if (parent != null) {
            parent.uncaughtException(thread, thrown);
        }
    }
}
