package java.lang;

/** The int helpers the other classes of the library use. */
public final class Integer {
    /** The class of the primitive type int. */
    public static final Class TYPE = Class.getPrimitiveClass("int");

    private Integer() {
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

    public static String toHexString(int value) {
        char[] digits = new char[8];
        int at = digits.length;
        do {
            digits[--at] = "0123456789abcdef".charAt(value & 15);
            value >>>= 4;
        } while (value != 0);
        return new String(digits, at, digits.length - at);
    }
}
