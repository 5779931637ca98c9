package nt;

/** Natives of every stub shape, bound to the tests' static table. */
public class Shapes {
    public static native void quiet();
    public native void touch();
    public native boolean truth(int value);
    public static native long bits(double value);
    public native void pause(long millis);
    public static native float half(int value);
    public static native double remainder(double a, double b);
    public static native void copy(Object from, int at, Object to, int to_at, int count);
    public native boolean parse(int a, int b, int c, int d, int e, int f, int g, int h, int i);
    public static native String name(Object o);
    public native int add(int a, String s);
    public static native short negative(int value);
    public static native byte low(int value);
    public static native char unit(int value);
    public static native Object same(Object o, long pad, int[] counts);
    public native int fails();
    public static native void missing();
    public static synchronized native boolean held();
    public static native Object global();
}
