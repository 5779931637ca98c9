package java.net;

import java.io.IOException;

/** A datagram socket that can join multicast groups (class D addresses). */
public class MulticastSocket extends DatagramSocket {
    public MulticastSocket() throws IOException {
        super(0, null);
    }

    public MulticastSocket(int port) throws IOException {
        super(port, null);
    }

    public void joinGroup(InetAddress group) throws IOException {
        impl.join(group);
    }

    public void leaveGroup(InetAddress group) throws IOException {
        impl.leave(group);
    }

    public void setTTL(byte ttl) throws IOException {
        impl.setTTL(ttl);
    }

    public byte getTTL() throws IOException {
        return impl.getTTL();
    }
}
