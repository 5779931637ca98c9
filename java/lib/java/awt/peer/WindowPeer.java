package java.awt.peer;

/* What a window asks of the toolkit beyond a container's wishes. */
public interface WindowPeer extends ContainerPeer {
    void toFront();

    void toBack();
}
