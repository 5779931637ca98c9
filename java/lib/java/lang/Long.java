package java.lang;

/** The long helpers the other classes of the library use. */
public final class Long {
    /** The class of the primitive type long. */
    public static final Class TYPE = Class.getPrimitiveClass("long");

    private Long() {
    }

    public static String toString(long value) {
        if (value == 0) {
            return "0";
        }
        char[] digits = new char[20];
        int at = digits.length;
        for (long v = value; v != 0; v /= 10) {
            int d = (int) (v % 10);
            digits[--at] = (char) ('0' + (d < 0 ? -d : d));
        }
        if (value < 0) {
            digits[--at] = '-';
        }
        return new String(digits, at, digits.length - at);
    }
}
