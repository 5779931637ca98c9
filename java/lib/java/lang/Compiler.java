package java.lang;

/**
 * The door to an outside just-in-time compiler.  Loading this class starts
 * the compiler library when one is loaded; without one every operation
 * does nothing and answers false or null.
 */
public final class Compiler {
    static {
        initialize();
    }

    private Compiler() {
    }

    private static native void initialize();

    public static native boolean compileClass(Class c);

    public static native boolean compileClasses(String names);

    public static native Object command(Object what);

    public static native void enable();

    public static native void disable();
}
