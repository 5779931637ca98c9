package java.lang;

/**
 * A boxed float.  Equality and hashing go by the bits floatToIntBits
 * gives, so every NaN equals every other and 0.0f differs from -0.0f.
 */
public final class Float extends Number {
    public static final float POSITIVE_INFINITY = 1.0f / 0.0f;
    public static final float NEGATIVE_INFINITY = -1.0f / 0.0f;
    public static final float NaN = 0.0f / 0.0f;
    public static final float MAX_VALUE = 3.40282346638528860e+38f;
    public static final float MIN_VALUE = 1.40129846432481707e-45f;

    public static final Class TYPE = Class.getPrimitiveClass("float");

    private float value;

    public Float(float value) {
        this.value = value;
    }

    public Float(double value) {
        this.value = (float) value;
    }

    public Float(String text) throws NumberFormatException {
        this.value = (float) Double.valueOf0(text);
    }

    public static Float valueOf(String text) throws NumberFormatException {
        return new Float(text);
    }

    public static boolean isNaN(float v) {
        return v != v;
    }

    public static boolean isInfinite(float v) {
        return v == POSITIVE_INFINITY || v == NEGATIVE_INFINITY;
    }

    /** The fewest digits that read back as the float ("1.0E10", "0.1", "NaN"). */
    public static String toString(float f) {
        return FloatingText.of(f, true);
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
        return value;
    }

    public double doubleValue() {
        return value;
    }

    public int hashCode() {
        return floatToIntBits(value);
    }

    public boolean equals(Object other) {
        return other instanceof Float && floatToIntBits(((Float) other).value) == floatToIntBits(value);
    }

    /** The float's bits; every NaN gives 0x7fc00000. */
    public static native int floatToIntBits(float value);

    public static native float intBitsToFloat(int bits);
}
