package java.lang;

/** A boxed byte; reflection reads and writes its value field first. */
public final class Byte extends Number {
    public static final byte MIN_VALUE = -128;
    public static final byte MAX_VALUE = 127;
    public static final Class TYPE = Class.getPrimitiveClass("byte");

    private byte value;

    public Byte(byte value) {
        this.value = value;
    }

    public Byte(String s) throws NumberFormatException {
        this(parseByte(s, 10));
    }

    public byte byteValue() {
        return value;
    }

    public int intValue() {
        return value;
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object other) {
        return other instanceof Byte && ((Byte) other).value == value;
    }

    public String toString() {
        return Integer.toString(value);
    }

    public static String toString(byte b) {
        return Integer.toString(b);
    }

    public static byte parseByte(String s) throws NumberFormatException {
        return parseByte(s, 10);
    }

    /** The byte the text gives in the radix, as Long.parseLong reads it. */
    public static byte parseByte(String s, int radix) throws NumberFormatException {
        return (byte) Long.parseWithin(s, radix, MIN_VALUE, MAX_VALUE);
    }

    public static Byte valueOf(String s) throws NumberFormatException {
        return new Byte(parseByte(s, 10));
    }

    public static Byte valueOf(String s, int radix) throws NumberFormatException {
        return new Byte(parseByte(s, radix));
    }

    /** A constant as Integer.decode reads it, within the byte range. */
    public static Byte decode(String s) throws NumberFormatException {
        return new Byte((byte) Long.decoded(s, MIN_VALUE, MAX_VALUE));
    }
}
