package sd;

/* Security manager programs of the creation tests: the inquiries asked
 * straight from here (only system classes on the stack) or through a
 * class a Java loader defined, each answer or what it threw as text. */
public class Security {
    static Manager manager = new Manager();
    static Loader loader;
    static Probe probe;
    // The class the loader defined, and principals the tests hand it.
    static Class loadedClass;
    static Object[] trusted = {"trusted"};
    static Object[] untrusted = {"stranger"};

    static String thrown(Throwable t) {
        String message = t.getMessage();
        String name = t.getClass().getName();
        return message == null ? name : name.concat(": ").concat(message);
    }

    /* Defines sdl.Loaded through a new loader from the class file's bytes. */
    public static String load(byte[] bytes) {
        try {
            loader = new Loader(bytes);
            loadedClass = loader.loadClass("sdl.Loaded", true);
            probe = (Probe) loadedClass.newInstance();
            return loadedClass.getName();
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /* Installs the stand-in of the browser's manager as the system's. */
    public static String installApplet() {
        try {
            manager = new basis.applet.AppletSecurity();
            System.setSecurityManager(manager);
            return "installed";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String direct(String what, String name, int n) {
        return ask(what, name, n);
    }

    public static String viaLoader(String what, String name, int n) {
        return probe.probe(what, name, n);
    }

    /* Two frames above the caller of direct or viaLoader at the natives. */
    public static String ask(String what, String name, int n) {
        try {
            if (what.equals("context")) {
                return manager.context();
            } else if (what.equals("loaderDepth")) {
                return Integer.toString(manager.loaderDepth());
            } else if (what.equals("loader")) {
                ClassLoader l = manager.loader();
                return l == null ? "null" : l == loader ? "the test loader" : l.getClass().getName();
            } else if (what.equals("loaded")) {
                Class c = manager.loadedClass();
                return c == null ? "null" : c.getName();
            } else if (what.equals("depth")) {
                return Integer.toString(manager.depthOf(name));
            } else if (what.equals("loaderAt")) {
                return manager.loaderAt(n) ? "true" : "false";
            } else if (what.equals("scope")) {
                manager.scope(name, n);
                return "set";
            }
            return "no such case";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /* At the bottom of n more frames of deep: the context's length and
     * the depths of this class and of a name no class has. */
    public static String deep(int n, String absent) {
        if (n > 0) {
            return deep(n - 1, absent);
        }
        return Integer.toString(manager.contextLength()).concat(" ")
                .concat(Integer.toString(manager.depthOf("sd.Security"))).concat(" ")
                .concat(Integer.toString(manager.depthOf(absent)));
    }

    /* The class context of a manager whose constructor never ran. */
    public static String contextOf(Manager unconstructed) {
        try {
            return unconstructed.context();
        } catch (Throwable t) {
            return thrown(t);
        }
    }
}
