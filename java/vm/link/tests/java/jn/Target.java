package jn;

// Methods of every shape for the JNI call tests.
public class Target implements Kind {
    public int value;

    public Target() {
    }

    public Target(String text) {
        value = text.length();
    }

    public int kind() {
        return 1;
    }

    private int secret() {
        return 7;
    }

    public static long wide(long a, int b) {
        return a * 2 + b;
    }

    public static float half(float f) {
        return f / 2;
    }

    public static double twice(double d) {
        return d * 2;
    }

    public static int sum(byte b, char c, short s, int i, boolean z) {
        return b + c + s + i + (z ? 1000 : 0);
    }

    public static String echo(String s) {
        return s;
    }

    public static byte low(int x) {
        return (byte) x;
    }

    public static int fail() {
        throw new ArithmeticException("failed");
    }

    public static void nothing() {
    }
}
