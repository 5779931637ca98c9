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
        this(decoded(bytes, from, length, basis.io.ByteToCharConverter.getDefault()));
    }

    private static String decoded(byte[] bytes, int from, int length, basis.io.ByteToCharConverter converter) {
        if (from < 0 || length < 0 || from > bytes.length - length) {
            throw new StringIndexOutOfBoundsException(from < 0 ? from : from + length);
        }
        char[] chars = new char[length * converter.getMaxCharsPerByte() + 1];
        try {
            int n = converter.convert(bytes, from, from + length, chars, 0, chars.length);
            n += converter.flush(chars, n, chars.length);
            return new String(chars, 0, n);
        } catch (java.io.CharConversionException e) {
            // Substitution is on and the characters have room.
            throw new InternalError(e.toString());
        }
    }

    /** The bytes decoded in the named encoding. */
    public String(byte[] bytes, String enc) throws java.io.UnsupportedEncodingException {
        this(bytes, 0, bytes.length, enc);
    }

    public String(byte[] bytes, int from, int length, String enc)
            throws java.io.UnsupportedEncodingException {
        this(decoded(bytes, from, length, basis.io.ByteToCharConverter.getConverter(enc)));
    }

    /** Each byte as the low half of a character whose high half is hibyte. */
    public String(byte[] ascii, int hibyte) {
        this(ascii, hibyte, 0, ascii.length);
    }

    public String(byte[] ascii, int hibyte, int from, int length) {
        if (from < 0 || length < 0 || from > ascii.length - length) {
            throw new StringIndexOutOfBoundsException(from < 0 ? from : from + length);
        }
        char[] chars = new char[length];
        int high = (hibyte & 0xFF) << 8;
        for (int i = 0; i < length; i++) {
            chars[i] = (char) (high | (ascii[from + i] & 0xFF));
        }
        value = chars;
        count = length;
    }

    public String(StringBuffer buffer) {
        this(buffer.toString());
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
        return lastIndexOf(ch, count - 1);
    }

    /** The last index of the character at or before from, or -1. */
    public int lastIndexOf(int ch, int from) {
        for (int i = from >= count ? count - 1 : from; i >= 0; i--) {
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
        return startsWith(prefix, 0);
    }

    public boolean endsWith(String suffix) {
        return startsWith(suffix, count - suffix.count);
    }

    /** Whether prefix begins at from; false for a from outside the string. */
    public boolean startsWith(String prefix, int from) {
        return regionMatches(false, from, prefix, 0, prefix.count);
    }

    /** Whether the length characters at from equal those of other at otherFrom. */
    public boolean regionMatches(int from, String other, int otherFrom, int length) {
        return regionMatches(false, from, other, otherFrom, length);
    }

    /** The same, with ignoreCase comparing as equalsIgnoreCase does. */
    public boolean regionMatches(boolean ignoreCase, int from, String other, int otherFrom, int length) {
        if (from < 0 || otherFrom < 0 || from > count - length || otherFrom > other.count - length) {
            return false;
        }
        for (int i = 0; i < length; i++) {
            char a = value[offset + from + i];
            char b = other.value[other.offset + otherFrom + i];
            if (a != b && !(ignoreCase && sameIgnoringCase(a, b))) {
                return false;
            }
        }
        return true;
    }

    private static boolean sameIgnoringCase(char a, char b) {
        return Character.toUpperCase(a) == Character.toUpperCase(b)
                || Character.toLowerCase(a) == Character.toLowerCase(b);
    }

    /** The characters encoded in the platform encoding (file.encoding). */
    public byte[] getBytes() {
        return encoded(basis.io.CharToByteConverter.getDefault());
    }

    /** The characters encoded in the named encoding. */
    public byte[] getBytes(String enc) throws java.io.UnsupportedEncodingException {
        return encoded(basis.io.CharToByteConverter.getConverter(enc));
    }

    private byte[] encoded(basis.io.CharToByteConverter converter) {
        byte[] bytes = new byte[(count + 1) * converter.getMaxBytesPerChar()];
        int n;
        try {
            n = converter.convert(value, offset, offset + count, bytes, 0, bytes.length);
            n += converter.flush(bytes, n, bytes.length);
        } catch (java.io.CharConversionException e) {
            // Substitution is on and the bytes have room.
            throw new InternalError(e.toString());
        }
        byte[] exact = new byte[n];
        System.arraycopy(bytes, 0, exact, 0, n);
        return exact;
    }

    /** The low byte of each character of [begin, end) into dst from at. */
    public void getBytes(int begin, int end, byte[] dst, int at) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException(begin < 0 ? begin : end);
        }
        if (at < 0 || at > dst.length - (end - begin)) {
            throw new ArrayIndexOutOfBoundsException(at < 0 ? at : at + end - begin);
        }
        for (int i = begin; i < end; i++) {
            dst[at++] = (byte) value[offset + i];
        }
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

    public static String valueOf(char[] chars, int from, int length) {
        return new String(chars, from, length);
    }

    public static String copyValueOf(char[] chars) {
        return new String(chars);
    }

    public static String copyValueOf(char[] chars, int from, int length) {
        return new String(chars, from, length);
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
        return lastIndexOf(s, count);
    }

    /** The last index at or before from where s begins, or -1. */
    public int lastIndexOf(String s, int from) {
        for (int i = Math.min(from, count - s.count); i >= 0; i--) {
            if (startsWith(s, i)) {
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
        return other != null && other.count == count && regionMatches(true, 0, other, 0, count);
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
