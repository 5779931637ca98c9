package java.awt.peer;

public interface LabelPeer extends ComponentPeer {
    void setText(String label);

    void setAlignment(int alignment);
}
