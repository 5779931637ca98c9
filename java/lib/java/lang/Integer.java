package java.lang;

/**
 * A boxed int, and the int helpers the other classes of the library use;
 * reflection reads and writes its value field first.
 */
public final class Integer extends Number {
    public static final int MIN_VALUE = 0x80000000;
    public static final int MAX_VALUE = 0x7fffffff;
    /** The class of the primitive type int. */
    public static final Class TYPE = Class.getPrimitiveClass("int");

    private int value;

    public Integer(int value) {
        this.value = value;
    }

    public int intValue() {
        return value;
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object other) {
        return other instanceof Integer && ((Integer) other).value == value;
    }

    public String toString() {
        return toString(value);
    }

    public static String toString(int value) {
        if (value == 0) {
            return "0";
        }
        char[] digits = new char[11];
        int at = digits.length;
        boolean negative = value < 0;
        for (int v = value; v != 0; v /= 10) {
            int d = v % 10;
            digits[--at] = (char) ('0' + (d < 0 ? -d : d));
        }
        if (negative) {
            digits[--at] = '-';
        }
        return new String(digits, at, digits.length - at);
    }

    /** The value in the radix (10 when the radix is out of range), '-' first when negative. */
    public static String toString(int value, int radix) {
        return Long.toString(value, radix);
    }

    public static String toHexString(int value) {
        return Long.unsigned(value & 0xFFFFFFFFL, 4);
    }

    public static String toOctalString(int value) {
        return Long.unsigned(value & 0xFFFFFFFFL, 3);
    }

    public static String toBinaryString(int value) {
        return Long.unsigned(value & 0xFFFFFFFFL, 1);
    }

    public static int parseInt(String s) throws NumberFormatException {
        return parseInt(s, 10);
    }

    /** The int the text gives in the radix: an optional '-', then digits. */
    public static int parseInt(String s, int radix) throws NumberFormatException {
        return (int) Long.parseWithin(s, radix, MIN_VALUE, MAX_VALUE);
    }

    public static Integer valueOf(String s) throws NumberFormatException {
        return new Integer(parseInt(s, 10));
    }

    public static Integer valueOf(String s, int radix) throws NumberFormatException {
        return new Integer(parseInt(s, radix));
    }

    /** A decimal, hexadecimal ("0x", "0X" or "#") or octal ("0") constant after an optional '-'. */
    public static Integer decode(String s) throws NumberFormatException {
        return new Integer((int) Long.decoded(s, MIN_VALUE, MAX_VALUE));
    }

    /** The system property as decode reads it, or null when it is missing or no number. */
    public static Integer getInteger(String name) {
        return getInteger(name, null);
    }

    public static Integer getInteger(String name, int fallback) {
        return getInteger(name, new Integer(fallback));
    }

    public static Integer getInteger(String name, Integer fallback) {
        Long value = Long.property(name, MIN_VALUE, MAX_VALUE);
        return value != null ? new Integer((int) value.longValue()) : fallback;
    }

}
