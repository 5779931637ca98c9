package java.awt;

/* A plain area its program draws on. */
public class Canvas extends Component {
    public Canvas() {}

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createCanvas(this));
        super.addNotify();
    }
}
