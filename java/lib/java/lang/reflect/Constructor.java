package java.lang.reflect;

/**
 * A constructor of a class, made only by the VM.  Its fields are read by
 * the VM in this order: declaring class, slot, parameter types, exception
 * types (always empty).
 */
public final class Constructor implements Member {
    private Class clazz;
    private int slot;
    private Class[] parameterTypes;
    private Class[] exceptionTypes;

    private Constructor() {
    }

    public Class getDeclaringClass() {
        return clazz;
    }

    public String getName() {
        return clazz.getName();
    }

    public native int getModifiers();

    public Class[] getParameterTypes() {
        return Method.copy(parameterTypes);
    }

    public Class[] getExceptionTypes() {
        return Method.copy(exceptionTypes);
    }

    public boolean equals(Object other) {
        if (!(other instanceof Constructor)) {
            return false;
        }
        Constructor that = (Constructor) other;
        return that.clazz == clazz && that.slot == slot;
    }

    public int hashCode() {
        return clazz.getName().hashCode();
    }

    public String toString() {
        String mods = Modifier.toString(getModifiers());
        String text = clazz.getName().concat(Method.parameterList(parameterTypes));
        return mods.length() == 0 ? text : mods.concat(" ").concat(text);
    }

    /** A new instance of the class made by this constructor. */
    public native Object newInstance(Object[] initargs)
        throws InstantiationException, IllegalAccessException, IllegalArgumentException, InvocationTargetException;
}
