package java.lang;

/**
 * Loads classes on its own terms: it finds their bytes, has the VM define
 * them, and the VM asks it for the classes its classes name, through
 * loadClassInternal, with the name in the VM's form ("pkg/Name").  The
 * first field says whether the constructor ran (the VM reads it there):
 * a loader whose constructor did not finish defines and resolves nothing.
 */
public abstract class ClassLoader {
    private boolean initialized;

    protected ClassLoader() {
        init();
        initialized = true;
    }

    /** The class of that name as this loader finds it, not yet resolved. */
    public Class loadClass(String name) throws ClassNotFoundException {
        return loadClass(name, false);
    }

    protected abstract Class loadClass(String name, boolean resolve) throws ClassNotFoundException;

    // The VM's way in: one request at a time per loader.
    private synchronized Class loadClassInternal(String name, boolean resolve) throws ClassNotFoundException {
        return loadClass(name, resolve);
    }

    /** A class of this loader from data[offset, offset + length). */
    protected final Class defineClass(String name, byte[] data, int offset, int length) {
        check();
        return defineClass0(name, data, offset, length, null, null);
    }

    protected final Class defineClass(byte[] data, int offset, int length) {
        check();
        return defineClass0(null, data, offset, length, null, null);
    }

    /** Verifies and initialises the class. */
    protected final void resolveClass(Class c) {
        check();
        resolveClass0(c);
    }

    protected final Class findSystemClass(String name) throws ClassNotFoundException {
        check();
        return findSystemClass0(name);
    }

    private void check() {
        if (!initialized) {
            throw new SecurityException("ClassLoader object not initialized.");
        }
    }

    private native void init();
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
