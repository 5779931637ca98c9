package java.net;

import java.io.IOException;

/** A listening stream socket; accept waits for the next connection. */
public class ServerSocket {
    private PlainSocketImpl impl;

    public ServerSocket(int port) throws IOException {
        this(port, 50, null);
    }

    public ServerSocket(int port, int backlog) throws IOException {
        this(port, backlog, null);
    }

    /** Listens on the port (0: any free one) of the address (null: every local one). */
    public ServerSocket(int port, int backlog, InetAddress bindAddress) throws IOException {
        Socket.checkPort(port);
        impl = new PlainSocketImpl();
        impl.create(true);
        try {
            impl.bind(bindAddress != null ? bindAddress : InetAddress.anyLocalAddress(), port);
            impl.listen(backlog > 0 ? backlog : 50);
        } catch (IOException e) {
            impl.close();
            throw e;
        }
    }

    public InetAddress getInetAddress() {
        return impl.getInetAddress();
    }

    public int getLocalPort() {
        return impl.getLocalPort();
    }

    public Socket accept() throws IOException {
        Socket s = new Socket();
        s.impl.fd = new java.io.FileDescriptor();
        s.impl.address = new InetAddress();
        impl.accept(s.impl);
        return s;
    }

    /** How long accept waits, in milliseconds (0: without limit). */
    public synchronized void setSoTimeout(int timeout) throws SocketException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout < 0");
        }
        impl.timeout = timeout;
    }

    public synchronized int getSoTimeout() throws IOException {
        return impl.timeout;
    }

    public void close() throws IOException {
        impl.close();
    }

    public String toString() {
        return "ServerSocket[addr=".concat(String.valueOf(getInetAddress())).concat(",localport=")
                .concat(Integer.toString(getLocalPort())).concat("]");
    }
}
