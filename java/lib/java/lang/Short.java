package java.lang;

/** A boxed short; reflection reads and writes its value field first. */
public final class Short extends Number {
    public static final short MIN_VALUE = -32768;
    public static final short MAX_VALUE = 32767;
    public static final Class TYPE = Class.getPrimitiveClass("short");

    private short value;

    public Short(short value) {
        this.value = value;
    }

    public Short(String s) throws NumberFormatException {
        this(parseShort(s, 10));
    }

    public short shortValue() {
        return value;
    }

    public int intValue() {
        return value;
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object other) {
        return other instanceof Short && ((Short) other).value == value;
    }

    public String toString() {
        return Integer.toString(value);
    }

    public static String toString(short s) {
        return Integer.toString(s);
    }

    public static short parseShort(String s) throws NumberFormatException {
        return parseShort(s, 10);
    }

    /** The short the text gives in the radix, as Long.parseLong reads it. */
    public static short parseShort(String s, int radix) throws NumberFormatException {
        return (short) Long.parseWithin(s, radix, MIN_VALUE, MAX_VALUE);
    }

    public static Short valueOf(String s) throws NumberFormatException {
        return new Short(parseShort(s, 10));
    }

    public static Short valueOf(String s, int radix) throws NumberFormatException {
        return new Short(parseShort(s, radix));
    }

    /** A constant as Integer.decode reads it, within the short range. */
    public static Short decode(String s) throws NumberFormatException {
        return new Short((short) Long.decoded(s, MIN_VALUE, MAX_VALUE));
    }
}
