package java.net;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/** A connected stream socket over the system's sockets. */
public class Socket {
    PlainSocketImpl impl;

    /** An unconnected socket, which ServerSocket.accept fills. */
    Socket() {
        impl = new PlainSocketImpl();
    }

    public Socket(String host, int port) throws UnknownHostException, IOException {
        this(InetAddress.getByName(host), port);
    }

    /** Connects to the port (0 to 65535) of the address. */
    public Socket(InetAddress address, int port) throws IOException {
        this();
        checkPort(port);
        impl.create(true);
        impl.connect(address, port);
    }

    /** A port beyond 16 bits would reach another one once cut to fit. */
    static void checkPort(int port) {
        if (port < 0 || port > 0xFFFF) {
            throw new IllegalArgumentException("port out of range: ".concat(Integer.toString(port)));
        }
    }

    public InetAddress getInetAddress() {
        return impl.getInetAddress();
    }

    public int getPort() {
        return impl.getPort();
    }

    public int getLocalPort() {
        return impl.getLocalPort();
    }

    public InputStream getInputStream() throws IOException {
        return impl.getInputStream();
    }

    public OutputStream getOutputStream() throws IOException {
        return impl.getOutputStream();
    }

    public void setTcpNoDelay(boolean on) throws SocketException {
        impl.setOption(PlainSocketImpl.TCP_NODELAY, on, 0);
    }

    public boolean getTcpNoDelay() throws SocketException {
        return impl.getOption(PlainSocketImpl.TCP_NODELAY) != -1;
    }

    public void setSoLinger(boolean on, int seconds) throws SocketException {
        if (on && seconds < 0) {
            throw new IllegalArgumentException("invalid value for SO_LINGER");
        }
        impl.setOption(PlainSocketImpl.SO_LINGER, on, seconds);
    }

    /** The linger time in seconds, or -1 when lingering is off. */
    public int getSoLinger() throws SocketException {
        return impl.getOption(PlainSocketImpl.SO_LINGER);
    }

    /** How long a read waits, in milliseconds (0: without limit). */
    public synchronized void setSoTimeout(int timeout) throws SocketException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout < 0");
        }
        impl.timeout = timeout;
    }

    public synchronized int getSoTimeout() throws SocketException {
        return impl.timeout;
    }

    public synchronized void close() throws IOException {
        impl.close();
    }

    public String toString() {
        return "Socket".concat(impl.toString().substring(6));
    }
}
