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

    public static long parseLong(String s) throws NumberFormatException {
        return parseLong(s, 10);
    }

    /** The long the text gives in the radix: an optional '-', then digits;
     * anything else, or a value out of range, is a NumberFormatException. */
    public static long parseLong(String s, int radix) throws NumberFormatException {
        if (s == null) {
            throw new NumberFormatException("null");
        }
        int n = s.length();
        boolean negative = n > 0 && s.charAt(0) == '-';
        int at = negative ? 1 : 0;
        if (at >= n || radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            throw new NumberFormatException(s);
        }
        long limit = negative ? MIN_VALUE : -MAX_VALUE;
        long result = 0;
        for (; at < n; at++) {
            int d = Character.digit(s.charAt(at), radix);
            if (d < 0 || result < limit / radix) {
                throw new NumberFormatException(s);
            }
            result *= radix;
            if (result < limit + d) {
                throw new NumberFormatException(s);
            }
            result -= d;
        }
        return negative ? result : -result;
    }

    public static Long valueOf(String s) throws NumberFormatException {
        return new Long(parseLong(s, 10));
    }
}
