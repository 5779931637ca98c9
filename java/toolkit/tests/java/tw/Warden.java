package tw;

/* A security manager that allows everything, and top-level windows
 * without a warning unless warn is set. */
public class Warden extends SecurityManager {
    public static boolean warn;
    private static boolean installed;

    /* Installs the manager once; later windows carry the warning while
     * warn is set. */
    public static void warnFromNowOn(boolean on) {
        if (!installed) {
            installed = true;
            System.setSecurityManager(new Warden());
        }
        warn = on;
    }

    public boolean checkTopLevelWindow(Object window) { return !warn; }
    public void checkCreateClassLoader() {}
    public void checkAccess(Thread t) {}
    public void checkExit(int status) {}
    public void checkRead(String file) {}
    public void checkWrite(String file) {}
    public void checkPropertiesAccess() {}
}
