package java.lang;

/** A boxed long; reflection reads and writes its value field first. */
public final class Long extends Number {
    public static final long MIN_VALUE = 0x8000000000000000L;
    public static final long MAX_VALUE = 0x7fffffffffffffffL;
    public static final Class TYPE = Class.getPrimitiveClass("long");

    private long value;

    public Long(long value) {
        this.value = value;
    }

    public int intValue() {
        return (int) value;
    }

    public long longValue() {
        return value;
    }

    public float floatValue() {
        return value;
    }

    public double doubleValue() {
        return value;
    }

    public int hashCode() {
        return (int) (value ^ (value >>> 32));
    }

    public boolean equals(Object other) {
        return other instanceof Long && ((Long) other).value == value;
    }

    public String toString() {
        return toString(value);
    }

    public static String toString(long value) {
        if (value == 0) {
            return "0";
        }
        char[] digits = new char[20];
        int at = digits.length;
        boolean negative = value < 0;
        for (long v = value; v != 0; v /= 10) {
            int d = (int) (v % 10);
            digits[--at] = (char) ('0' + (d < 0 ? -d : d));
        }
        if (negative) {
            digits[--at] = '-';
        }
        return new String(digits, at, digits.length - at);
    }
}
