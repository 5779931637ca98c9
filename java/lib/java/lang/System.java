package java.lang;

import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.PrintStream;
import java.util.Properties;

/**
 * The system properties and the standard streams.  The VM runs
 * initializeSystemClass once while it starts, which fills the properties
 * through the initProperties native and then makes in, out and err over
 * descriptors 0, 1 and 2 (out and err unbuffered, so every print reaches
 * the console at once).
 */
public final class System {
    public static final InputStream in = null;
    public static final PrintStream out = null;
    public static final PrintStream err = null;

    private static Properties props;
    // The installed security manager, set once.
    private static SecurityManager security;

    private System() {
    }

    private static void initializeSystemClass() {
        props = new Properties();
        initProperties(props);
        setIn0(new FileInputStream(FileDescriptor.in));
        setOut0(new PrintStream(new FileOutputStream(FileDescriptor.out), true));
        setErr0(new PrintStream(new FileOutputStream(FileDescriptor.err), true));
    }

    public static SecurityManager getSecurityManager() {
        return security;
    }

    /** Installs the manager; once one is installed it stays. */
    public static synchronized void setSecurityManager(SecurityManager manager) {
        if (security != null) {
            throw new SecurityException("SecurityManager already set");
        }
        security = manager;
    }

    public static void setIn(InputStream in) {
        setIn0(in);
    }

    public static void setOut(PrintStream out) {
        setOut0(out);
    }

    public static void setErr(PrintStream err) {
        setErr0(err);
    }

    private static native void setIn0(InputStream in);

    private static native void setOut0(PrintStream out);

    private static native void setErr0(PrintStream err);

    private static native Properties initProperties(Properties props);

    /** Loads one of the system's own native libraries by its module name. */
    public static void loadLibrary(String libname) {
        Runtime.getRuntime().loadLibrary(libname);
    }

    /** Ends the VM with the status; does not return. */
    public static void exit(int status) {
        Runtime.getRuntime().exit(status);
    }

    /** Runs the collector. */
    public static void gc() {
        Runtime.getRuntime().gc();
    }

    /** Runs the finalizers of the objects the collector found unreachable. */
    public static void runFinalization() {
        Runtime.getRuntime().runFinalization();
    }

    public static native long currentTimeMillis();

    public static native void arraycopy(Object source, int sourcePosition, Object destination,
                                        int destinationPosition, int count);

    public static native int identityHashCode(Object object);

    public static Properties getProperties() {
        return props;
    }

    public static String getProperty(String key) {
        return props.getProperty(key);
    }

    public static String getProperty(String key, String fallback) {
        return props.getProperty(key, fallback);
    }
}
