package corvane.applet;

public class AppletThreadGroup extends ThreadGroup {
    public AppletThreadGroup(String name) {
        super(name);
    }
}
