package java.awt.peer;

public interface CanvasPeer extends ComponentPeer {
}
