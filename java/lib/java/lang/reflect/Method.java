package java.lang.reflect;

/**
 * A method of a class or interface, made only by the VM.  Its fields are
 * read by the VM in this order: declaring class, slot, name, return type,
 * parameter types, exception types (always empty).
 */
public final class Method implements Member {
    private Class clazz;
    private int slot;
    private String name;
    private Class returnType;
    private Class[] parameterTypes;
    private Class[] exceptionTypes;

    private Method() {
    }

    public Class getDeclaringClass() {
        return clazz;
    }

    public String getName() {
        return name;
    }

    public native int getModifiers();

    public Class getReturnType() {
        return returnType;
    }

    public Class[] getParameterTypes() {
        return copy(parameterTypes);
    }

    public Class[] getExceptionTypes() {
        return copy(exceptionTypes);
    }

    public boolean equals(Object other) {
        if (!(other instanceof Method)) {
            return false;
        }
        Method that = (Method) other;
        return that.clazz == clazz && that.slot == slot;
    }

    public int hashCode() {
        return clazz.getName().hashCode() ^ name.hashCode();
    }

    public String toString() {
        String mods = Modifier.toString(getModifiers());
        String text = typeName(returnType).concat(" ").concat(clazz.getName()).concat(".").concat(name)
                          .concat(parameterList(parameterTypes));
        return mods.length() == 0 ? text : mods.concat(" ").concat(text);
    }

    /**
     * Calls the method on obj (ignored for a static method), the one the
     * object's class has for it, with the arguments unwrapped and widened
     * to the parameter types; a primitive result comes back wrapped.
     */
    public native Object invoke(Object obj, Object[] args)
        throws IllegalAccessException, IllegalArgumentException, InvocationTargetException;

    static Class[] copy(Class[] classes) {
        Class[] copy = new Class[classes.length];
        System.arraycopy(classes, 0, copy, 0, classes.length);
        return copy;
    }

    /** A type as source code writes it: "int[]", "java.lang.String". */
    static String typeName(Class type) {
        String brackets = "";
        while (type.isArray()) {
            brackets = brackets.concat("[]");
            type = type.getComponentType();
        }
        return type.getName().concat(brackets);
    }

    static String parameterList(Class[] types) {
        String text = "(";
        for (int i = 0; i < types.length; i++) {
            text = text.concat(i == 0 ? "" : ",").concat(typeName(types[i]));
        }
        return text.concat(")");
    }
}
