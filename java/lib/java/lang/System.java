package java.lang;

import java.util.Properties;

/**
 * The system properties.  The VM runs initializeSystemClass once while it
 * starts, which fills the properties through the initProperties native.
 */
public final class System {
    private static Properties props;

    private System() {
    }

    private static void initializeSystemClass() {
        props = new Properties();
        initProperties(props);
    }

    private static native Properties initProperties(Properties props);

    public static native long currentTimeMillis();

    public static native void arraycopy(Object source, int sourcePosition, Object destination,
                                        int destinationPosition, int count);

    public static native int identityHashCode(Object object);

    public static Properties getProperties() {
        return props;
    }

    public static String getProperty(String key) {
        return props.getProperty(key);
    }

    public static String getProperty(String key, String fallback) {
        return props.getProperty(key, fallback);
    }
}
