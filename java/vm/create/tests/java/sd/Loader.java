package sd;

/* A class loader written in Java: it defines sdl.Loaded from the bytes it
 * holds and leaves every other class to the system. */
public class Loader extends ClassLoader {
    private byte[] loaded;
    private Class defined;

    Loader(byte[] loaded) {
        this.loaded = loaded;
    }

    protected synchronized Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
        Class c;
        if (name.equals("sdl.Loaded") || name.equals("sdl/Loaded")) {
            if (defined == null) {
                defined = defineClass("sdl.Loaded", loaded, 0, loaded.length);
            }
            c = defined;
        } else {
            c = findSystemClass(name);
        }
        if (resolve) {
            resolveClass(c);
        }
        return c;
    }
}
