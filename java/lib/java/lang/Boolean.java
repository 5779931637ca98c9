package java.lang;

/** A boxed boolean; reflection reads and writes its value field first. */
public final class Boolean implements java.io.Serializable {
    public static final Boolean TRUE = new Boolean(true);
    public static final Boolean FALSE = new Boolean(false);
    public static final Class TYPE = Class.getPrimitiveClass("boolean");

    private boolean value;

    public Boolean(boolean value) {
        this.value = value;
    }

    /** True when the text is "true" in any case. */
    public Boolean(String s) {
        this(isTrue(s));
    }

    public boolean booleanValue() {
        return value;
    }

    public static Boolean valueOf(boolean b) {
        return b ? TRUE : FALSE;
    }

    public static Boolean valueOf(String s) {
        return new Boolean(isTrue(s));
    }

    /** Whether the system property is "true" in any case. */
    public static boolean getBoolean(String name) {
        return isTrue(System.getProperty(name));
    }

    private static boolean isTrue(String s) {
        return s != null && s.equalsIgnoreCase("true");
    }

    public int hashCode() {
        return value ? 1231 : 1237;
    }

    public boolean equals(Object other) {
        return other instanceof Boolean && ((Boolean) other).value == value;
    }

    public String toString() {
        return value ? "true" : "false";
    }
}
