package java.lang;

/**
 * Decides what the code on the calling thread's stack may do.  The VM
 * reads the second field: a manager whose constructor has not finished
 * gives no class context.  Depths count the frames that run a method,
 * the caller of the native at depth 0; a class "has a loader" when a Java
 * class loader defined it.  Every check refuses by default: a subclass
 * allows what it trusts.
 */
public abstract class SecurityManager {
    protected boolean inCheck;
    private boolean initialized;

    protected SecurityManager() {
        initialized = true;
    }

    public boolean getInCheck() {
        return inCheck;
    }

    /** The classes of the frames on the stack, the caller first. */
    protected native Class[] getClassContext();

    /** The loader of the first untrusted class with one on the stack, or null. */
    protected ClassLoader currentClassLoader() {
        return currentClassLoader0();
    }

    /** The depth of the first frame of the class (dotted name), or -1. */
    protected int classDepth(String name) {
        return classDepth0(name);
    }

    /** The depth of the first untrusted class with a loader, or -1. */
    protected int classLoaderDepth() {
        return classLoaderDepth0();
    }

    /** The first class with a loader on the stack, trusted or not, or null. */
    protected Class currentLoadedClass() {
        return currentLoadedClass0();
    }

    protected boolean inClass(String name) {
        return classDepth(name) >= 0;
    }

    protected boolean inClassLoader() {
        return currentClassLoader() != null;
    }

    /** Whether the class of the frame at that depth has a loader. */
    protected boolean checkClassLoader(int depth) {
        return checkClassLoader0(depth);
    }

    /** Marks the frame at that depth with the annotation. */
    protected static void setScopePermission(Object annotation, int depth) {
        setScopePermissionInternal(annotation, depth);
    }

    public void checkCreateClassLoader() {
        throw new SecurityException("checkCreateClassLoader");
    }

    public void checkAccess(Thread t) {
        throw new SecurityException("checkAccess");
    }

    public void checkExit(int status) {
        throw new SecurityException("checkExit");
    }

    public void checkRead(String file) {
        throw new SecurityException("checkRead");
    }

    public void checkWrite(String file) {
        throw new SecurityException("checkWrite");
    }

    public void checkPropertiesAccess() {
        throw new SecurityException("checkPropertiesAccess");
    }

    /** Whether code on the stack may show a top-level window without a
     *  warning banner (false: the window carries the warning). */
    public boolean checkTopLevelWindow(Object window) {
        return false;
    }

    private native ClassLoader currentClassLoader0();

    private native int classDepth0(String name);

    private native int classLoaderDepth0();

    private native Class currentLoadedClass0();

    private native boolean checkClassLoader0(int depth);

    private static native void setScopePermissionInternal(Object annotation, int depth);
}
