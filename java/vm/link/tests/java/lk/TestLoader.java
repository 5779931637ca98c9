package lk;

/**
 * The link tests' class loader: it defines each class outside java/ from
 * the loader-only class files the tests hold (none: no class), once, and
 * asks the system for the java/ classes.
 */
public class TestLoader extends ClassLoader {
    protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
        Class c;
        if (name.length() > 5 && name.charAt(4) == '/' && name.charAt(0) == 'j' && name.charAt(1) == 'a'
            && name.charAt(2) == 'v' && name.charAt(3) == 'a') {
            c = findSystemClass(name);
        } else {
            c = findLoaded(name);
            if (c == null) {
                byte[] bytes = bytesOf(name);
                if (bytes == null) {
                    return null;
                }
                c = defineClass(name, bytes, 0, bytes.length);
            }
        }
        if (resolve) {
            resolveClass(c);
        }
        return c;
    }

    /** The class of that name this loader defined, or null. */
    private native Class findLoaded(String name);

    /** The loader-only class file of that name, or null. */
    private static native byte[] bytesOf(String name);
}
