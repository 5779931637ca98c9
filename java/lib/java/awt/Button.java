package java.awt;

import java.awt.peer.ButtonPeer;

/* A push button: a click posts an ACTION_EVENT whose argument is its
 * label. */
public class Button extends Component {
    String label;

    public Button() {
        this("");
    }

    public Button(String label) {
        this.label = label != null ? label : "";
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createButton(this));
        super.addNotify();
    }

    public String getLabel() { return label; }

    public synchronized void setLabel(String label) {
        this.label = label != null ? label : "";
        ButtonPeer p = (ButtonPeer) peer;
        if (p != null) p.setLabel(this.label);
    }
}
