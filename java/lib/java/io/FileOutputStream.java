package java.io;

/** Writes bytes to a file, or to a descriptor such as the standard output. */
public class FileOutputStream extends OutputStream {
    private FileDescriptor fd;

    public FileOutputStream(String name) throws IOException {
        this(name, false);
    }

    /** Appends to the file when append is true, else replaces its contents. */
    public FileOutputStream(String name, boolean append) throws IOException {
        fd = new FileDescriptor();
        if (append) {
            openAppend(name);
        } else {
            open(name);
        }
    }

    public FileOutputStream(File file) throws IOException {
        this(file.getPath(), false);
    }

    public FileOutputStream(FileDescriptor fdObj) {
        if (fdObj == null) {
            throw new NullPointerException();
        }
        fd = fdObj;
    }

    public final FileDescriptor getFD() throws IOException {
        if (fd != null) {
            return fd;
        }
        throw new IOException();
    }

    public native void write(int b) throws IOException;

    public void write(byte[] b) throws IOException {
        writeBytes(b, 0, b.length);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        writeBytes(b, off, len);
    }

    public native void close() throws IOException;

    private native void open(String name) throws IOException;

    private native void openAppend(String name) throws IOException;

    private native void writeBytes(byte[] b, int off, int len) throws IOException;
}
