package java.awt.peer;

public interface ChoicePeer extends ComponentPeer {
    void addItem(String item, int index);

    void select(int index);

    void remove(int index);
}
