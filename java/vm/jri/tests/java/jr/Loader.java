package jr;

// A class loader for the definition tests: what its classes name comes
// from the system class path.
public class Loader extends ClassLoader {
    protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
        return findSystemClass(name.replace('/', '.'));
    }
}
