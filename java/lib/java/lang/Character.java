package java.lang;

/** A boxed char; reflection reads and writes its value field first. */
public final class Character implements java.io.Serializable {
    public static final char MIN_VALUE = '\u0000';
    public static final char MAX_VALUE = '\uffff';
    public static final Class TYPE = Class.getPrimitiveClass("char");

    private char value;

    public Character(char value) {
        this.value = value;
    }

    public char charValue() {
        return value;
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object other) {
        return other instanceof Character && ((Character) other).value == value;
    }

    public String toString() {
        char[] one = {value};
        return new String(one);
    }

    public static final int MIN_RADIX = 2;
    public static final int MAX_RADIX = 36;

    /* Case and class rules cover ASCII and Latin-1 (U+0000-U+00FF); other
     * characters are taken as letters without case. */

    public static boolean isDigit(char c) {
        return c >= '0' && c <= '9';
    }

    public static boolean isLowerCase(char c) {
        return (c >= 'a' && c <= 'z') || (c >= '\u00df' && c <= '\u00ff' && c != '\u00f7');
    }

    public static boolean isUpperCase(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '\u00c0' && c <= '\u00de' && c != '\u00d7');
    }

    public static boolean isLetter(char c) {
        return isLowerCase(c) || isUpperCase(c) || c == '\u00aa' || c == '\u00b5' || c == '\u00ba' || c > '\u00ff';
    }

    public static boolean isLetterOrDigit(char c) {
        return isLetter(c) || isDigit(c);
    }

    public static boolean isWhitespace(char c) {
        return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\u001c' && c <= '\u001f');
    }

    public static boolean isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    }

    public static char toUpperCase(char c) {
        if (c >= 'a' && c <= 'z') {
            return (char) (c - 32);
        }
        if (c >= '\u00e0' && c <= '\u00fe' && c != '\u00f7') {
            return (char) (c - 32);
        }
        return c;
    }

    public static char toLowerCase(char c) {
        if (c >= 'A' && c <= 'Z') {
            return (char) (c + 32);
        }
        if (c >= '\u00c0' && c <= '\u00de' && c != '\u00d7') {
            return (char) (c + 32);
        }
        return c;
    }

    /** The value of c as a digit of the radix, or -1. */
    public static int digit(char c, int radix) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'z') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'Z') {
            d = c - 'A' + 10;
        }
        return radix >= MIN_RADIX && radix <= MAX_RADIX && d < radix ? d : -1;
    }

    public static char forDigit(int digit, int radix) {
        if (radix < MIN_RADIX || radix > MAX_RADIX || digit < 0 || digit >= radix) {
            return '\0';
        }
        return (char) (digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
}
