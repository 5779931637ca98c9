package jl;

// Java callers of JNITEST's natives, which use strings, arrays, fields,
// object arrays, exceptions and calls back into Java.
public class Uses {
    public int count;

    static native String reverse(String s);

    static native int sum(int[] values);

    static native int[] squares(int n);

    native int bump(int by);

    static native Object[] pair(Object a, Object b);

    static native void raise(String message);

    static native int callBack(Uses u);

    static native int nullString();

    int twice(int x) {
        return 2 * x;
    }

    public static String reversed(String s) {
        return reverse(s);
    }

    public static int sumOfSquares(int n) {
        return sum(squares(n));
    }

    public static int bumped() {
        Uses u = new Uses();
        u.bump(2);
        return u.bump(3) * 100 + u.count;
    }

    public static int paired() {
        Object a = "a";
        Object[] p = pair(a, "b");
        return p.length * 10 + (p[0] == a ? 1 : 0);
    }

    public static String raised(String message) {
        try {
            raise(message);
            return "nothing thrown";
        } catch (IllegalArgumentException e) {
            return e.getMessage();
        }
    }

    public static int calledBack() {
        return callBack(new Uses());
    }

    public static int panics() {
        return nullString() + 1;
    }
}
