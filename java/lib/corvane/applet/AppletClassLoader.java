package corvane.applet;

import java.util.Hashtable;

/*
 * The class loader of one code base: the classes of a page's code and the
 * bridge's origin class for the page's scripts are defined in it, and it
 * answers every other name with a system class.  A package whose first
 * name has the system property "package.restrict.access.NAME" set to
 * "true" is refused with AppletSecurityException.  The principals of a
 * class it defined are the code base unless they were given.
 */
public class AppletClassLoader extends ClassLoader {
    private final String codeBase;
    private final Hashtable principals = new Hashtable(); // Class -> String[]

    public AppletClassLoader(String codeBase) {
        this.codeBase = codeBase;
    }

    public String getCodeBase() {
        return codeBase;
    }

    protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
        checkPackageAccess(name);
        Class c = findSystemClass(name);
        if (resolve) {
            resolveClass(c);
        }
        return c;
    }

    /**
     * Gives a class of this loader its principals: the one named, or the
     * code base for null.  False for a class this loader did not define.
     */
    public boolean setPrincipalAry(Class c, String principal) {
        if (c == null || c.getClassLoader() != this) {
            return false;
        }
        principals.put(c, new String[] {principal != null ? principal : codeBase});
        return true;
    }

    /** The principals of a class of this loader, or null. */
    public String[] getPrincipalAry(Class c) {
        return (String[]) principals.get(c);
    }

    private static void checkPackageAccess(String name) {
        int end = firstSeparator(name);
        if (end < 0) {
            return;
        }
        String top = name.substring(0, end);
        if ("true".equals(System.getProperty("package.restrict.access.".concat(top)))) {
            throw new AppletSecurityException("checkpackageaccess", top);
        }
    }

    private static int firstSeparator(String name) {
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            if (c == '/' || c == '.') {
                return i;
            }
        }
        return -1;
    }
}
