package java.lang;

/** A loaded class; its body is the VM's class block. */
public final class Class {
    private Class() {
    }

    public static native Class forName(String name) throws ClassNotFoundException;

    public native Object newInstance() throws InstantiationException, IllegalAccessException;

    public native boolean isInstance(Object object);

    public native boolean isAssignableFrom(Class other);

    public native String getName();

    public native ClassLoader getClassLoader();

    public native Class[] getInterfaces();

    public native Class getComponentType();

    public native int getModifiers();

    /** A copy of the signers of the class, or null. */
    public native Object[] getSigners();

    native void setSigners(Object[] signers);

    static native Class getPrimitiveClass(String name);

    public native Class getSuperclass();

    public native boolean isInterface();

    public native boolean isArray();

    public native boolean isPrimitive();

    public String toString() {
        return (isInterface() ? "interface " : isPrimitive() ? "" : "class ").concat(getName());
    }
}
