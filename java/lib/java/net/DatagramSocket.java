package java.net;

import java.io.IOException;

/** A socket that sends and receives datagrams. */
public class DatagramSocket {
    PlainDatagramSocketImpl impl;

    public DatagramSocket() throws SocketException {
        this(0, null);
    }

    public DatagramSocket(int port) throws SocketException {
        this(port, null);
    }

    /** Bound to the port (0: any free one) of the address (null: every local one). */
    public DatagramSocket(int port, InetAddress address) throws SocketException {
        Socket.checkPort(port);
        impl = new PlainDatagramSocketImpl();
        impl.create();
        try {
            impl.bind(port, address);
        } catch (SocketException e) {
            impl.close();
            throw e;
        }
    }

    public void send(DatagramPacket packet) throws IOException {
        Socket.checkPort(packet.port);
        impl.send(packet);
    }

    /** Waits for the next datagram: its bytes, length, sender and port land in the packet. */
    public synchronized void receive(DatagramPacket packet) throws IOException {
        impl.receive(packet);
    }

    public int getLocalPort() {
        return impl.getLocalPort();
    }

    public InetAddress getLocalAddress() {
        try {
            int address = impl.getOption(PlainDatagramSocketImpl.SO_BINDADDR);
            InetAddress local = new InetAddress();
            local.address = address;
            return local;
        } catch (SocketException e) {
            return InetAddress.anyLocalAddress();
        }
    }

    /** How long a receive waits, in milliseconds (0: without limit). */
    public synchronized void setSoTimeout(int timeout) throws SocketException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout < 0");
        }
        impl.timeout = timeout;
    }

    public synchronized int getSoTimeout() throws SocketException {
        return impl.timeout;
    }

    public void close() {
        impl.close();
    }
}
