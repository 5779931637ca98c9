package java.lang;

/**
 * A boxed double.  Equality and hashing go by the bits doubleToLongBits
 * gives, so every NaN equals every other and 0.0 differs from -0.0.
 */
public final class Double extends Number {
    public static final double POSITIVE_INFINITY = 1.0 / 0.0;
    public static final double NEGATIVE_INFINITY = -1.0 / 0.0;
    public static final double NaN = 0.0d / 0.0;
    public static final double MAX_VALUE = 1.79769313486231570e+308;
    public static final double MIN_VALUE = 4.94065645841246544e-324;

    public static final Class TYPE = Class.getPrimitiveClass("double");

    private double value;

    public Double(double value) {
        this.value = value;
    }

    public Double(String text) throws NumberFormatException {
        this.value = valueOf0(text);
    }

    public static Double valueOf(String text) throws NumberFormatException {
        return new Double(valueOf0(text));
    }

    public static boolean isNaN(double v) {
        return v != v;
    }

    public static boolean isInfinite(double v) {
        return v == POSITIVE_INFINITY || v == NEGATIVE_INFINITY;
    }

    /** The fewest digits that read back as the value ("1.0E10", "0.001", "NaN"). */
    public static String toString(double d) {
        return FloatingText.of(d, false);
    }

    public String toString() {
        return toString(value);
    }

    public boolean isNaN() {
        return isNaN(value);
    }

    public boolean isInfinite() {
        return isInfinite(value);
    }

    public int intValue() {
        return (int) value;
    }

    public long longValue() {
        return (long) value;
    }

    public float floatValue() {
        return (float) value;
    }

    public double doubleValue() {
        return value;
    }

    public int hashCode() {
        long bits = doubleToLongBits(value);
        return (int) (bits ^ (bits >>> 32));
    }

    public boolean equals(Object other) {
        return other instanceof Double && doubleToLongBits(((Double) other).value) == doubleToLongBits(value);
    }

    /** The double's bits; every NaN gives 0x7ff8000000000000L. */
    public static native long doubleToLongBits(double value);

    public static native double longBitsToDouble(long bits);

    /** The decimal text's value, correctly rounded; one letter D, d, F or f may end it. */
    static native double valueOf0(String text) throws NumberFormatException;

    /**
     * A finite value's magnitude as "DIGITSEexponent" (DIGITS times ten to
     * the exponent): with count 0 the shortest digits that read back as it,
     * the nearest when several do; else its count significant digits,
     * correctly rounded.
     */
    static native String decimal0(double value, int count);
}
