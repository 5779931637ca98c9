package java.lang;

/**
 * An immutable run of characters: count characters of value from offset.
 * The VM reads and makes strings through these three fields, in this order.
 */
public final class String {
    private char[] value;
    private int offset;
    private int count;

    public String() {
        value = new char[0];
    }

    public String(char[] chars) {
        this(chars, 0, chars.length);
    }

    public String(char[] chars, int from, int length) {
        if (from < 0 || length < 0 || from > chars.length - length) {
            throw new StringIndexOutOfBoundsException(from < 0 ? from : from + length);
        }
        value = new char[length];
        offset = 0;
        count = length;
        for (int i = 0; i < length; i++) {
            value[i] = chars[from + i];
        }
    }

    /** The VM's constructor for constants: takes the array as it is. */
    String(int offset, int count, char[] value) {
        this.value = value;
        this.offset = offset;
        this.count = count;
    }

    public String(String original) {
        value = original.value;
        offset = original.offset;
        count = original.count;
    }

    public int length() {
        return count;
    }

    public char charAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException(index);
        }
        return value[offset + index];
    }

    public boolean equals(Object other) {
        if (!(other instanceof String)) {
            return false;
        }
        String s = (String) other;
        if (s.count != count) {
            return false;
        }
        for (int i = 0; i < count; i++) {
            if (s.value[s.offset + i] != value[offset + i]) {
                return false;
            }
        }
        return true;
    }

    public int hashCode() {
        int h = 0;
        for (int i = 0; i < count; i++) {
            h = 31 * h + value[offset + i];
        }
        return h;
    }

    public String concat(String tail) {
        char[] both = new char[count + tail.count];
        for (int i = 0; i < count; i++) {
            both[i] = value[offset + i];
        }
        for (int i = 0; i < tail.count; i++) {
            both[count + i] = tail.value[tail.offset + i];
        }
        return new String(both, 0, both.length);
    }

    public String toString() {
        return this;
    }

    /** The first index of the character, or -1. */
    public int indexOf(int ch) {
        for (int i = 0; i < count; i++) {
            if (value[offset + i] == ch) {
                return i;
            }
        }
        return -1;
    }

    /** The last index of the character, or -1. */
    public int lastIndexOf(int ch) {
        for (int i = count - 1; i >= 0; i--) {
            if (value[offset + i] == ch) {
                return i;
            }
        }
        return -1;
    }

    public String substring(int begin) {
        return substring(begin, count);
    }

    /** The characters [begin, end), sharing this string's array. */
    public String substring(int begin, int end) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException(begin < 0 ? begin : end);
        }
        return new String(offset + begin, end - begin, value);
    }

    public boolean startsWith(String prefix) {
        return regionIs(0, prefix);
    }

    public boolean endsWith(String suffix) {
        return regionIs(count - suffix.count, suffix);
    }

    private boolean regionIs(int from, String other) {
        if (from < 0 || from > count - other.count) {
            return false;
        }
        for (int i = 0; i < other.count; i++) {
            if (value[offset + from + i] != other.value[other.offset + i]) {
                return false;
            }
        }
        return true;
    }

    public char[] toCharArray() {
        char[] chars = new char[count];
        for (int i = 0; i < count; i++) {
            chars[i] = value[offset + i];
        }
        return chars;
    }

    public static String valueOf(Object o) {
        return o == null ? "null" : o.toString();
    }

    public static String valueOf(char[] chars) {
        return new String(chars);
    }

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    public static String valueOf(char c) {
        char[] one = {c};
        return new String(one);
    }

    public static String valueOf(int i) {
        return Integer.toString(i);
    }

    public static String valueOf(long l) {
        return Long.toString(l);
    }

    public static String valueOf(float f) {
        return Float.toString(f);
    }

    public static String valueOf(double d) {
        return Double.toString(d);
    }

    public native String intern();
}
