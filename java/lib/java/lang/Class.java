package java.lang;

/** A loaded class; its body is the VM's class block. */
public final class Class {
    private Class() {
    }

    public native String getName();

    public native Class getSuperclass();

    public native boolean isInterface();

    public native boolean isArray();

    public native boolean isPrimitive();

    public String toString() {
        return (isInterface() ? "interface " : isPrimitive() ? "" : "class ").concat(getName());
    }
}
