package java.net;

import java.io.FileDescriptor;
import java.io.IOException;
import java.io.OutputStream;

/** The bytes a stream socket sends; the natives read fd first. */
class SocketOutputStream extends OutputStream {
    private FileDescriptor fd;
    private PlainSocketImpl impl;

    SocketOutputStream(PlainSocketImpl impl) {
        this.fd = impl.getFileDescriptor();
        this.impl = impl;
    }

    public void write(int b) throws IOException {
        byte[] one = {(byte) b};
        socketWrite(one, 0, 1);
    }

    public void write(byte[] b) throws IOException {
        socketWrite(b, 0, b.length);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        socketWrite(b, off, len);
    }

    public void close() throws IOException {
        impl.close();
    }

    private native void socketWrite(byte[] b, int off, int len) throws IOException;
}
