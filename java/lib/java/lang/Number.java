package java.lang;

/**
 * The value of a boxed number in each primitive type.  The wider forms
 * default to the int value, which is exact for the int-sized wrappers;
 * Long, Float and Double give their own.
 */
public abstract class Number implements java.io.Serializable {
    public abstract int intValue();

    public long longValue() {
        return intValue();
    }

    public float floatValue() {
        return intValue();
    }

    public double doubleValue() {
        return intValue();
    }

    public byte byteValue() {
        return (byte) intValue();
    }

    public short shortValue() {
        return (short) intValue();
    }
}
