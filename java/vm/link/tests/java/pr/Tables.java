package pr;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Properties;

/** Hashtable and Properties at sizes that make the table grow. */
public class Tables {
    /** Puts n keys, replaces every third value, removes every fifth key; checks what is left. */
    public static int churn(int n) {
        Hashtable t = new Hashtable(3);
        for (int i = 0; i < n; i++) {
            t.put(Integer.toString(i), Integer.toString(i * 2));
        }
        for (int i = 0; i < n; i += 3) {
            if (!t.put(Integer.toString(i), "x").equals(Integer.toString(i * 2))) {
                return -1;
            }
        }
        for (int i = 0; i < n; i += 5) {
            t.remove(Integer.toString(i));
        }
        int seen = 0;
        for (Enumeration e = t.keys(); e.hasMoreElements();) {
            String key = (String) e.nextElement();
            Object value = t.get(key);
            if (value == null || !t.containsKey(key)) {
                return -2;
            }
            seen++;
        }
        if (seen != t.size() || t.get("0") != null || (n > 3 && !t.contains("x"))) {
            return -3;
        }
        return seen;
    }

    /** A key of the defaults, one of its own, one of neither. */
    public static String lookups(String key) {
        Properties defaults = new Properties();
        defaults.put("a", "from defaults");
        defaults.put("b", "hidden");
        Properties p = new Properties(defaults);
        p.put("b", "own");
        int names = 0;
        for (Enumeration e = p.propertyNames(); e.hasMoreElements(); e.nextElement()) {
            names++;
        }
        return names == 2 ? p.getProperty(key, "fallback") : "names";
    }
}
