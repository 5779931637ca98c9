package jr;

// The methods the JRI call tests reach: one per result kind, arguments of
// every kind, an override of Base, a static method and one that throws.
public class Target extends Base {
    public int seen;
    public static long stamp;
    public boolean fz;
    public byte fb;
    public char fc;
    public short fs;
    public int fi;
    public long fj;
    public float ff;
    public double fd;
    public Object fo;
    public static int si;
    public static double sd;
    public int made;

    public Target() {}
    public Target(int made, String why) { this.made = made + why.length(); }

    public native void nat();
    public static native int snat(int x);

    public boolean truth() { return true; }
    public byte minusThree() { return (byte) -3; }
    public char zed() { return 'Z'; }
    public short minusTwo() { return (short) -2; }
    public float echo(float f) { return f; }
    public int where() { return 2; }
    public static long wide() { return 0x0123456789abcdefL; }
    public static double half() { return 2.5; }
    public String name() { return "target"; }

    // Every argument kind, folded into one text.
    public String all(boolean z, byte b, char c, short s, int i, long j, float f, double d, String t, int[] a) {
        return "" + z + " " + b + " " + c + " " + s + " " + i + " " + j + " " + f + " " + d + " " + t + " " + a.length;
    }

    public static void boom() { throw new RuntimeException("boom"); }
}
