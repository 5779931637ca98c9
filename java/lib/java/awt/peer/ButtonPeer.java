package java.awt.peer;

public interface ButtonPeer extends ComponentPeer {
    void setLabel(String label);
}
