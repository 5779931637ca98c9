package java.awt.peer;

public interface ScrollbarPeer extends ComponentPeer {
    void setValue(int value);

    void setValues(int value, int visible, int minimum, int maximum);

    void setLineIncrement(int l);

    void setPageIncrement(int l);
}
