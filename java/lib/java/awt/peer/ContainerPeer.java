package java.awt.peer;

import java.awt.Insets;

public interface ContainerPeer extends ComponentPeer {
    Insets insets();
}
