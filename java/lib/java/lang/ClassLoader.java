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

    private native Class defineClass0(String name, byte[] data, int offset, int length, Object zig,
                                      String memberName);

    private native void resolveClass0(Class c);

    private native Class findSystemClass0(String name) throws ClassNotFoundException;
}
