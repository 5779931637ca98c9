package java.awt;

/* A plain container inside another one. */
public class Panel extends Container {
    public Panel() {}

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createPanel(this));
        super.addNotify();
    }
}
