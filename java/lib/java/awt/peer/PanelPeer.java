package java.awt.peer;

public interface PanelPeer extends ContainerPeer {
}
