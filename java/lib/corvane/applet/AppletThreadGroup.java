package corvane.applet;

/* The thread group of an applet's threads; the VM checks at start-up that
 * the class is there. */
public class AppletThreadGroup extends ThreadGroup {
    public AppletThreadGroup(String name) {
        super(name);
    }
}
