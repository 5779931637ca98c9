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

    public java.lang.reflect.Field[] getFields() {
        return getFields0(java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Method[] getMethods() {
        return getMethods0(java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Constructor[] getConstructors() {
        return getConstructors0(java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Field getField(String name) throws NoSuchFieldException {
        return getField0(name, java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Method getMethod(String name, Class[] parameterTypes)
        throws NoSuchMethodException {
        return getMethod0(name, parameterTypes, java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Constructor getConstructor(Class[] parameterTypes)
        throws NoSuchMethodException {
        return getConstructor0(parameterTypes, java.lang.reflect.Member.PUBLIC);
    }

    public java.lang.reflect.Field[] getDeclaredFields() {
        return getFields0(java.lang.reflect.Member.DECLARED);
    }

    public java.lang.reflect.Method[] getDeclaredMethods() {
        return getMethods0(java.lang.reflect.Member.DECLARED);
    }

    public java.lang.reflect.Constructor[] getDeclaredConstructors() {
        return getConstructors0(java.lang.reflect.Member.DECLARED);
    }

    public java.lang.reflect.Field getDeclaredField(String name) throws NoSuchFieldException {
        return getField0(name, java.lang.reflect.Member.DECLARED);
    }

    public java.lang.reflect.Method getDeclaredMethod(String name, Class[] parameterTypes)
        throws NoSuchMethodException {
        return getMethod0(name, parameterTypes, java.lang.reflect.Member.DECLARED);
    }

    public java.lang.reflect.Constructor getDeclaredConstructor(Class[] parameterTypes)
        throws NoSuchMethodException {
        return getConstructor0(parameterTypes, java.lang.reflect.Member.DECLARED);
    }

    private native java.lang.reflect.Field[] getFields0(int which);

    private native java.lang.reflect.Method[] getMethods0(int which);

    private native java.lang.reflect.Constructor[] getConstructors0(int which);

    private native java.lang.reflect.Field getField0(String name, int which) throws NoSuchFieldException;

    private native java.lang.reflect.Method getMethod0(String name, Class[] parameterTypes, int which)
        throws NoSuchMethodException;

    private native java.lang.reflect.Constructor getConstructor0(Class[] parameterTypes, int which)
        throws NoSuchMethodException;

    public String toString() {
        return (isInterface() ? "interface " : isPrimitive() ? "" : "class ").concat(getName());
    }
}
