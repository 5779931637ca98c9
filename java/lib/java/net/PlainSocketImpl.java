package java.net;

import java.io.FileDescriptor;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/** The system's stream sockets; the time-out follows SocketImpl's fields. */
class PlainSocketImpl extends SocketImpl {
    static final int TCP_NODELAY = 1;
    static final int SO_BINDADDR = 15;
    static final int SO_LINGER = 128;

    /** Milliseconds an accept or read waits; 0 without limit. */
    int timeout;

    static {
        initProto();
    }

    protected synchronized void create(boolean stream) throws IOException {
        fd = new FileDescriptor();
        socketCreate(stream);
    }

    protected void connect(String host, int port) throws IOException {
        connect(InetAddress.getByName(host), port);
    }

    protected void connect(InetAddress address, int port) throws IOException {
        try {
            socketConnect(address, port);
        } catch (IOException e) {
            close();
            throw e;
        }
    }

    protected synchronized void bind(InetAddress address, int port) throws IOException {
        socketBind(address, port);
    }

    protected synchronized void listen(int backlog) throws IOException {
        socketListen(backlog);
    }

    protected void accept(SocketImpl s) throws IOException {
        socketAccept(s);
    }

    protected InputStream getInputStream() throws IOException {
        return new SocketInputStream(this);
    }

    protected OutputStream getOutputStream() throws IOException {
        return new SocketOutputStream(this);
    }

    protected int available() throws IOException {
        return socketAvailable();
    }

    protected void close() throws IOException {
        if (fd != null) {
            socketClose();
            fd = null;
        }
    }

    /** The option's value: 1 or -1 for a flag, the number, or -1 when off. */
    int getOption(int option) throws SocketException {
        return socketGetOption(option);
    }

    void setOption(int option, boolean on, int value) throws SocketException {
        socketSetOption(option, on, new OptionValue(value));
    }

    private static native int initProto();

    private native void socketCreate(boolean stream) throws IOException;

    private native void socketConnect(InetAddress address, int port) throws IOException;

    private native void socketBind(InetAddress address, int port) throws IOException;

    private native void socketListen(int count) throws IOException;

    private native void socketAccept(SocketImpl s) throws IOException;

    private native int socketAvailable() throws IOException;

    private native int socketGetOption(int option) throws SocketException;

    private native void socketSetOption(int option, boolean on, Object value) throws SocketException;

    private native void socketClose() throws IOException;
}
