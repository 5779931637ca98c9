package java.lang;

/** Loads classes on its own terms; the VM asks it for the classes it owns. */
public abstract class ClassLoader {
    protected ClassLoader() {
    }

    protected abstract Class loadClass(String name, boolean resolve) throws ClassNotFoundException;
}
