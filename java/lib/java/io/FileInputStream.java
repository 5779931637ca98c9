package java.io;

/** Reads the bytes of a file, or of a descriptor such as the standard input. */
public class FileInputStream extends InputStream {
    private FileDescriptor fd;

    public FileInputStream(String name) throws FileNotFoundException {
        fd = new FileDescriptor();
        try {
            open(name);
        } catch (FileNotFoundException e) {
            throw e;
        } catch (IOException e) {
            throw new FileNotFoundException(e.getMessage());
        }
    }

    public FileInputStream(File file) throws FileNotFoundException {
        this(file.getPath());
    }

    public FileInputStream(FileDescriptor fdObj) {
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

    public native int read() throws IOException;

    public int read(byte[] b) throws IOException {
        return readBytes(b, 0, b.length);
    }

    public int read(byte[] b, int off, int len) throws IOException {
        return readBytes(b, off, len);
    }

    public native long skip(long n) throws IOException;

    public native int available() throws IOException;

    public native void close() throws IOException;

    private native void open(String name) throws IOException;

    private native int readBytes(byte[] b, int off, int len) throws IOException;
}
