package java.net;

import java.io.FileDescriptor;
import java.io.IOException;
import java.io.InputStream;

/** The bytes a stream socket receives; the natives read fd, then impl. */
class SocketInputStream extends InputStream {
    private FileDescriptor fd;
    private PlainSocketImpl impl;
    private boolean ended;

    SocketInputStream(PlainSocketImpl impl) {
        this.fd = impl.getFileDescriptor();
        this.impl = impl;
    }

    public int read() throws IOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) == 1 ? one[0] & 0xFF : -1;
    }

    public int read(byte[] b) throws IOException {
        return read(b, 0, b.length);
    }

    /** Up to len bytes: the count, or -1 once the peer has closed. */
    public int read(byte[] b, int off, int len) throws IOException {
        if (ended) {
            return -1;
        }
        int n = socketRead(b, off, len);
        if (n > 0 || len == 0) {
            return n;
        }
        ended = true;
        return -1;
    }

    public int available() throws IOException {
        return ended ? 0 : impl.available();
    }

    public void close() throws IOException {
        impl.close();
    }

    private native int socketRead(byte[] b, int off, int len) throws IOException;
}
