package ci;

/** Methods called from native code, of every argument and result type. */
public class Calls {
    public int base;
    static int initialised = 7;

    public Calls() {
        base = 1;
    }

    public Calls(int first) {
        base = first;
    }

    Calls(String hidden) {
        base = hidden.length();
    }

    public static int sum(byte b, char c, short s, int i, boolean z) {
        return b + c + s + i + (z ? 1000 : 0);
    }

    public static long wide(long a, double d, int i) {
        return a + (long) d + i;
    }

    public static double half(double d) {
        return d / 2;
    }

    public static float scale(float f, int i) {
        return f * i;
    }

    public static boolean odd(int i) {
        return (i & 1) != 0;
    }

    public static Object pick(Object[] from, int[] at, String[][] unused) {
        return from[at[0]];
    }

    public static void nothing() {
        initialised++;
    }

    public static int fail(int code) {
        throw new RuntimeException("failed");
    }

    public int plus(int i) {
        return base + i;
    }

    public int who() {
        return 1;
    }

    public static native int nested(int value);

    public static int twice(int value) {
        return value * 2;
    }

    public static int viaNativeNoArgs() {
        return nested(20) + 1;
    }

    public static int deep(int n) {
        return n == 0 ? 0 : down(n - 1) + 1;
    }

    static native int down(int n);

    static native short narrow(int value);

    static native String echo(String text, long pad);

    public static int viaJni(int value) {
        return narrow(value) + 1;
    }

    public static String echoed(String text) {
        return echo(text, 5L);
    }

    public static int viaNative(int value) {
        return nested(value) + 1;
    }
}
