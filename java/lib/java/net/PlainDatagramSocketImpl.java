package java.net;

import java.io.FileDescriptor;
import java.io.IOException;

/** The system's datagram sockets; the time-out follows DatagramSocketImpl's fields. */
class PlainDatagramSocketImpl extends DatagramSocketImpl {
    static final int IP_MULTICAST_IF = 2;
    static final int SO_REUSEADDR = 4;
    static final int SO_BINDADDR = 15;

    /** Milliseconds a receive or peek waits; 0 without limit. */
    int timeout;

    void create() throws SocketException {
        fd = new FileDescriptor();
        datagramSocketCreate();
    }

    void close() {
        if (fd != null) {
            datagramSocketClose();
            fd = null;
        }
    }

    void setOption(int option, Object value) throws SocketException {
        socketSetOption(option, value);
    }

    int getOption(int option) throws SocketException {
        return socketGetOption(option);
    }

    private native void datagramSocketCreate() throws SocketException;

    private native void datagramSocketClose();

    /** Binds to the port (0: any) and address (null: any): the port bound. */
    native int bind(int port, InetAddress address) throws SocketException;

    native void send(DatagramPacket packet) throws IOException;

    /** Fills the address with the next datagram's sender: its port. */
    native int peek(InetAddress address) throws IOException;

    native void receive(DatagramPacket packet) throws IOException;

    native void join(InetAddress group) throws IOException;

    native void leave(InetAddress group) throws IOException;

    native void setTTL(byte ttl) throws IOException;

    native byte getTTL() throws IOException;

    private native void socketSetOption(int option, Object value) throws SocketException;

    private native int socketGetOption(int option) throws SocketException;
}
