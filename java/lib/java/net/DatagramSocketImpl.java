package java.net;

import java.io.FileDescriptor;

/** The state of a datagram socket the natives read by position: the local port, then the descriptor. */
public abstract class DatagramSocketImpl {
    protected int localPort;
    protected FileDescriptor fd;

    protected int getLocalPort() {
        return localPort;
    }

    protected FileDescriptor getFileDescriptor() {
        return fd;
    }
}
