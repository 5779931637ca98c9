package sd;

/* A security manager whose stack inquiries the tests call; each adds
 * its own frame above the caller's. */
public class Manager extends SecurityManager {
    public String context() {
        Class[] classes = getClassContext();
        String text = "";
        for (int i = 0; i < classes.length; i++) {
            text = text.concat(i == 0 ? "" : " ").concat(classes[i].getName());
        }
        return text;
    }

    public int contextLength() {
        return getClassContext().length;
    }

    public int loaderDepth() {
        return classLoaderDepth();
    }

    public ClassLoader loader() {
        return currentClassLoader();
    }

    public Class loadedClass() {
        return currentLoadedClass();
    }

    public int depthOf(String name) {
        return classDepth(name);
    }

    public boolean loaderAt(int depth) {
        return checkClassLoader(depth);
    }

    public void scope(Object annotation, int depth) {
        setScopePermission(annotation, depth);
    }
}
