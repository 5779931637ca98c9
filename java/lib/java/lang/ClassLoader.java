package java.lang;

/**
 * Loads classes on its own terms: it finds their bytes, has the VM define
 * them, and the VM asks it for the classes its classes name.
 */
public abstract class ClassLoader {
    protected ClassLoader() {
    }

    protected abstract Class loadClass(String name, boolean resolve) throws ClassNotFoundException;

    /** A class of this loader from data[offset, offset + length). */
    protected final Class defineClass(String name, byte[] data, int offset, int length) {
        return defineClass0(name, data, offset, length, null, null);
    }

    protected final Class defineClass(byte[] data, int offset, int length) {
        return defineClass0(null, data, offset, length, null, null);
    }

    /** Verifies and initialises the class. */
    protected final void resolveClass(Class c) {
        resolveClass0(c);
    }

    protected final Class findSystemClass(String name) throws ClassNotFoundException {
        return findSystemClass0(name);
    }

    /** The resource of the system class path, or null when none holds it. */
    public static final java.io.InputStream getSystemResourceAsStream(String name) {
        return getSystemResourceAsStream0(name);
    }

    private static native java.io.InputStream getSystemResourceAsStream0(String name);

    /** The resource's "systemresource:" name, or null. */
    private static native String getSystemResourceAsName0(String name);

    private native Class defineClass0(String name, byte[] data, int offset, int length, Object zig,
                                      String memberName);

    private native void resolveClass0(Class c);

    private native Class findSystemClass0(String name) throws ClassNotFoundException;
}
