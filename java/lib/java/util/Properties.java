package java.util;

/**
 * A table of String keys and values with an optional table of defaults,
 * consulted for a key this one lacks.
 */
public class Properties extends Hashtable {
    protected Properties defaults;

    public Properties() {
    }

    public Properties(Properties defaults) {
        this.defaults = defaults;
    }

    /** The key's String value here or in the defaults, else null. */
    public String getProperty(String key) {
        Object value = get(key);
        if (value instanceof String) {
            return (String) value;
        }
        return defaults != null ? defaults.getProperty(key) : null;
    }

    public String getProperty(String key, String fallback) {
        String value = getProperty(key);
        return value != null ? value : fallback;
    }

    /** Every key here and in the defaults, once each. */
    public Enumeration propertyNames() {
        Hashtable names = new Hashtable();
        collectNames(names);
        return names.keys();
    }

    private void collectNames(Hashtable names) {
        if (defaults != null) {
            defaults.collectNames(names);
        }
        for (Enumeration e = keys(); e.hasMoreElements();) {
            Object key = e.nextElement();
            names.put(key, key);
        }
    }
}
