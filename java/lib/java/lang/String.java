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
        // A plain loop over locals, not System.arraycopy: String is made
        // before System can be relied on.
        char[] copy = new char[length];
        for (int i = 0, j = from; i < length; i++, j++) {
            copy[i] = chars[j];
        }
        value = copy;
        offset = 0;
        count = length;
    }

    /** The VM's constructor for constants: takes the array as it is. */
    String(int offset, int count, char[] value) {
        this.value = value;
        this.offset = offset;
        this.count = count;
    }

    /** The bytes decoded in the platform encoding (file.encoding). */
    public String(byte[] bytes) {
        this(bytes, 0, bytes.length);
    }

    public String(byte[] bytes, int from, int length) {
        this(decoded(bytes, from, length));
    }

    private static String decoded(byte[] bytes, int from, int length) {
        if (from < 0 || length < 0 || from > bytes.length - length) {
            throw new StringIndexOutOfBoundsException(from < 0 ? from : from + length);
        }
        // No encoding gives more characters than bytes.
        char[] chars = new char[length];
        int n = 0;
        try {
            java.io.Reader r = new java.io.InputStreamReader(new java.io.ByteArrayInputStream(bytes, from, length));
            for (int k; n < length && (k = r.read(chars, n, length - n)) > 0;) {
                n += k;
            }
        } catch (java.io.IOException e) {
            throw new InternalError(e.getMessage());
        }
        return new String(chars, 0, n);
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

    /** The characters encoded in the platform encoding (file.encoding). */
    public byte[] getBytes() {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream(count);
        try {
            java.io.Writer w = new java.io.OutputStreamWriter(out);
            w.write(value, offset, count);
            w.close();
        } catch (java.io.IOException e) {
            throw new InternalError(e.getMessage());
        }
        return out.toByteArray();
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

    /** The first index of the character at or after from, or -1. */
    public int indexOf(int ch, int from) {
        for (int i = from < 0 ? 0 : from; i < count; i++) {
            if (value[offset + i] == ch) {
                return i;
            }
        }
        return -1;
    }

    public int indexOf(String s) {
        return indexOf(s, 0);
    }

    /** The first index at or after from where s begins, or -1. */
    public int indexOf(String s, int from) {
        int n = s.count;
        int start = from < 0 ? 0 : from;
        if (start > count - n) {
            return -1;
        }
        if (n == 0) {
            return start;
        }
        // Positions holding s's first character are the only candidates.
        char[] v = value;
        char[] w = s.value;
        int first = w[s.offset];
        int last = offset + count - n;
        for (int i = offset + start; i <= last; i++) {
            if (v[i] != first) {
                continue;
            }
            int j = 1;
            for (int k = s.offset + 1; j < n && v[i + j] == w[k]; j++, k++) {
            }
            if (j == n) {
                return i - offset;
            }
        }
        return -1;
    }

    public int lastIndexOf(String s) {
        for (int i = count - s.count; i >= 0; i--) {
            if (regionIs(i, s)) {
                return i;
            }
        }
        return -1;
    }

    /** Copies the characters [begin, end) into dst from at. */
    public void getChars(int begin, int end, char[] dst, int at) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException(begin < 0 ? begin : end);
        }
        System.arraycopy(value, offset + begin, dst, at, end - begin);
    }

    /** Negative, zero or positive as this string sorts before, with or after other. */
    public int compareTo(String other) {
        int n = count < other.count ? count : other.count;
        for (int i = 0; i < n; i++) {
            int d = value[offset + i] - other.value[other.offset + i];
            if (d != 0) {
                return d;
            }
        }
        return count - other.count;
    }

    public boolean equalsIgnoreCase(String other) {
        if (other == null || other.count != count) {
            return false;
        }
        for (int i = 0; i < count; i++) {
            char a = value[offset + i];
            char b = other.value[other.offset + i];
            if (a != b && Character.toUpperCase(a) != Character.toUpperCase(b)
                    && Character.toLowerCase(a) != Character.toLowerCase(b)) {
                return false;
            }
        }
        return true;
    }

    public String toUpperCase() {
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = Character.toUpperCase(chars[i]);
        }
        return new String(chars);
    }

    public String toLowerCase() {
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = Character.toLowerCase(chars[i]);
        }
        return new String(chars);
    }

    /** Without the characters up to U+0020 at either end. */
    public String trim() {
        int begin = 0;
        int end = count;
        while (begin < end && value[offset + begin] <= ' ') {
            begin++;
        }
        while (end > begin && value[offset + end - 1] <= ' ') {
            end--;
        }
        return begin == 0 && end == count ? this : substring(begin, end);
    }

    public String replace(char from, char to) {
        if (indexOf(from) < 0) {
            return this;
        }
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            if (chars[i] == from) {
                chars[i] = to;
            }
        }
        return new String(chars);
    }

    public native String intern();
}
