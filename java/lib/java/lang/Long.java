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

    /** The value in the radix (10 when the radix is out of range), '-' first when negative. */
    public static String toString(long value, int radix) {
        if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            radix = 10;
        }
        char[] digits = new char[65];
        int at = digits.length;
        // Negative digits throughout, as MIN_VALUE has no positive twin.
        long v = value > 0 ? -value : value;
        do {
            digits[--at] = Character.forDigit((int) -(v % radix), radix);
            v /= radix;
        } while (v != 0);
        if (value < 0) {
            digits[--at] = '-';
        }
        return new String(digits, at, digits.length - at);
    }

    public static String toHexString(long value) {
        return unsigned(value, 4);
    }

    public static String toOctalString(long value) {
        return unsigned(value, 3);
    }

    public static String toBinaryString(long value) {
        return unsigned(value, 1);
    }

    /** The bits of value as an unsigned number, shift bits a digit. */
    static String unsigned(long value, int shift) {
        char[] digits = new char[64];
        int at = digits.length;
        int mask = (1 << shift) - 1;
        do {
            digits[--at] = Character.forDigit((int) value & mask, 1 << shift);
            value >>>= shift;
        } while (value != 0);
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

    /** The value the text gives in the radix, refused outside [min, max]: what the smaller classes parse by. */
    static long parseWithin(String s, int radix, long min, long max) throws NumberFormatException {
        long v = parseLong(s, radix);
        if (v < min || v > max) {
            throw new NumberFormatException(s);
        }
        return v;
    }

    public static Long valueOf(String s) throws NumberFormatException {
        return new Long(parseLong(s, 10));
    }

    public static Long valueOf(String s, int radix) throws NumberFormatException {
        return new Long(parseLong(s, radix));
    }

    /** A decimal, hexadecimal ("0x", "0X" or "#") or octal ("0") constant after an optional '-'. */
    public static Long decode(String s) throws NumberFormatException {
        return new Long(decoded(s, MIN_VALUE, MAX_VALUE));
    }

    /** The value of the constant decode takes, refused outside [min, max]. */
    static long decoded(String s, long min, long max) throws NumberFormatException {
        boolean negative = s.startsWith("-");
        int at = negative ? 1 : 0;
        int radix = 10;
        if (s.startsWith("0x", at) || s.startsWith("0X", at)) {
            radix = 16;
            at += 2;
        } else if (s.startsWith("#", at)) {
            radix = 16;
            at++;
        } else if (s.startsWith("0", at) && s.length() > at + 1) {
            radix = 8;
            at++;
        }
        String digits = s.substring(at);
        if (digits.startsWith("-")) {
            throw new NumberFormatException(s);
        }
        try {
            return parseWithin(negative ? "-".concat(digits) : digits, radix, min, max);
        } catch (NumberFormatException e) {
            throw new NumberFormatException(s);
        }
    }

    /** The system property as decode reads it, or null when it is missing or no number. */
    public static Long getLong(String name) {
        return getLong(name, null);
    }

    public static Long getLong(String name, long fallback) {
        return getLong(name, new Long(fallback));
    }

    public static Long getLong(String name, Long fallback) {
        Long value = property(name, MIN_VALUE, MAX_VALUE);
        return value != null ? value : fallback;
    }

    /** The system property as decode reads it within [min, max], or null when it is missing or no such number. */
    static Long property(String name, long min, long max) {
        String text = System.getProperty(name);
        if (text != null) {
            try {
                return new Long(decoded(text, min, max));
            } catch (NumberFormatException e) {
            }
        }
        return null;
    }
}
