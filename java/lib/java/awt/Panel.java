package java.awt;

/* A plain container inside another one; its children flow in rows
 * (FlowLayout) unless the program sets another layout. */
public class Panel extends Container {
    public Panel() {
        layoutMgr = new FlowLayout();
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createPanel(this));
        super.addNotify();
    }
}
