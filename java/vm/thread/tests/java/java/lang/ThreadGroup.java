package java.lang;

/* The tests' ThreadGroup: a parent and a name first, as the VM reads them. */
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
}
