package java.lang;

/**
 * A growable run of characters; what the compiler builds string
 * concatenation with.  The array doubles as it fills, so appending n
 * characters costs O(n) in all.
 */
public final class StringBuffer implements java.io.Serializable {
    private char[] value;
    private int count;

    public StringBuffer() {
        this(16);
    }

    public StringBuffer(int capacity) {
        if (capacity < 0) {
            throw new NegativeArraySizeException();
        }
        value = new char[capacity];
    }

    public StringBuffer(String s) {
        this(s.length() + 16);
        append(s);
    }

    public int length() {
        return count;
    }

    public int capacity() {
        return value.length;
    }

    public void ensureCapacity(int minimum) {
        if (minimum > value.length) {
            int grown = value.length * 2 + 2;
            char[] more = new char[grown > minimum ? grown : minimum];
            System.arraycopy(value, 0, more, 0, count);
            value = more;
        }
    }

    public void setLength(int length) {
        if (length < 0) {
            throw new StringIndexOutOfBoundsException(length);
        }
        ensureCapacity(length);
        for (int i = count; i < length; i++) {
            value[i] = '\0';
        }
        count = length;
    }

    public char charAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException(index);
        }
        return value[index];
    }

    public void setCharAt(int index, char c) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException(index);
        }
        value[index] = c;
    }

    public void getChars(int begin, int end, char[] dst, int at) {
        if (begin < 0 || end > count || begin > end) {
            throw new StringIndexOutOfBoundsException(begin < 0 ? begin : end);
        }
        System.arraycopy(value, begin, dst, at, end - begin);
    }

    public StringBuffer append(String s) {
        if (s == null) {
            s = "null";
        }
        int n = s.length();
        ensureCapacity(count + n);
        s.getChars(0, n, value, count);
        count += n;
        return this;
    }

    public StringBuffer append(Object o) {
        return append(String.valueOf(o));
    }

    public StringBuffer append(char[] chars) {
        return append(chars, 0, chars.length);
    }

    public StringBuffer append(char[] chars, int from, int length) {
        ensureCapacity(count + length);
        System.arraycopy(chars, from, value, count, length);
        count += length;
        return this;
    }

    public StringBuffer append(boolean b) {
        return append(String.valueOf(b));
    }

    public StringBuffer append(char c) {
        ensureCapacity(count + 1);
        value[count++] = c;
        return this;
    }

    public StringBuffer append(int i) {
        return append(String.valueOf(i));
    }

    public StringBuffer append(long l) {
        return append(String.valueOf(l));
    }

    public StringBuffer append(float f) {
        return append(String.valueOf(f));
    }

    public StringBuffer append(double d) {
        return append(String.valueOf(d));
    }

    /** Moves the characters from at on by n, making room for n at at. */
    private void makeRoom(int at, int n) {
        if (at < 0 || at > count) {
            throw new StringIndexOutOfBoundsException(at);
        }
        ensureCapacity(count + n);
        System.arraycopy(value, at, value, at + n, count - at);
        count += n;
    }

    public StringBuffer insert(int at, String s) {
        if (s == null) {
            s = "null";
        }
        makeRoom(at, s.length());
        s.getChars(0, s.length(), value, at);
        return this;
    }

    public StringBuffer insert(int at, char[] chars) {
        makeRoom(at, chars.length);
        System.arraycopy(chars, 0, value, at, chars.length);
        return this;
    }

    public StringBuffer insert(int at, Object o) {
        return insert(at, String.valueOf(o));
    }

    public StringBuffer insert(int at, char c) {
        return insert(at, String.valueOf(c));
    }

    public StringBuffer insert(int at, int i) {
        return insert(at, String.valueOf(i));
    }

    public StringBuffer insert(int at, long l) {
        return insert(at, String.valueOf(l));
    }

    public StringBuffer insert(int at, boolean b) {
        return insert(at, String.valueOf(b));
    }

    public StringBuffer insert(int at, float f) {
        return insert(at, String.valueOf(f));
    }

    public StringBuffer insert(int at, double d) {
        return insert(at, String.valueOf(d));
    }

    public StringBuffer reverse() {
        for (int i = 0, j = count - 1; i < j; i++, j--) {
            char c = value[i];
            value[i] = value[j];
            value[j] = c;
        }
        return this;
    }

    public String toString() {
        return new String(value, 0, count);
    }
}
