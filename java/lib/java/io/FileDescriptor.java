package java.io;

/**
 * An open file or standard stream of the system layer.  The VM reads the
 * descriptor word by position: it is the only field, the handle plus one
 * (0 for a descriptor never opened, -1 once closed).
 */
public final class FileDescriptor {
    private int fd;

    public static final FileDescriptor in = initSystemFD(new FileDescriptor(), 0);
    public static final FileDescriptor out = initSystemFD(new FileDescriptor(), 1);
    public static final FileDescriptor err = initSystemFD(new FileDescriptor(), 2);

    public FileDescriptor() {
    }

    public native boolean valid();

    public native void sync() throws SyncFailedException;

    private static native FileDescriptor initSystemFD(FileDescriptor fd, int handle);
}
