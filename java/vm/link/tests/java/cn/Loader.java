package cn;

/** A class loader written in Java: it defines what it is given. */
public class Loader extends ClassLoader {
    protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
        Class c = findSystemClass(name);
        if (resolve) resolveClass(c);
        return c;
    }

    public Class define(String name, byte[] data, int offset, int length) {
        Class c = defineClass(name, data, offset, length);
        resolveClass(c);
        return c;
    }

    static String thrown(Throwable t) {
        return Core.thrown(t);
    }

    // defineClass with the range given, as text.
    public String tryDefine(String name, byte[] data, int offset, int length) {
        try {
            Class c = defineClass(name, data, offset, length);
            return c.getName().concat(" ").concat(Core.of(c.getClassLoader() == this));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public String trySystem(String name) {
        try {
            return findSystemClass(name).getName();
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public String tryResolve(Class c) {
        try {
            resolveClass(c);
            return "resolved";
        } catch (Throwable t) {
            return thrown(t);
        }
    }
}
