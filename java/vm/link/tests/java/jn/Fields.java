package jn;

// Fields of every type, instance and static, for the JNI field tests;
// the Java methods read what native code wrote.
public class Fields implements Limits {
    public Object o;
    public boolean z;
    public byte b;
    public char c;
    public short s;
    public int i;
    public long j;
    public float f;
    public double d;
    private final int fixed;

    public static Object so;
    static boolean sz;
    static byte sb;
    static char sc;
    static short ss;
    static int si;
    static long sj;
    static float sf;
    static double sd;
    static final String NAME = new String("fields");

    public Fields() {
        fixed = 7;
    }

    public int fixed() {
        return fixed;
    }

    // The small fields as Java sees them, summed.
    public int smallSum() {
        return b + c + s + i + (z ? 1000 : 0);
    }

    public static int staticSmallSum() {
        return sb + sc + ss + si + (sz ? 1000 : 0);
    }

    public double wideSum() {
        return (double) j + f + d;
    }

    public static double staticWideSum() {
        return (double) sj + sf + sd;
    }

    public boolean holds(Object x) {
        return o == x;
    }

    public static boolean staticHolds(Object x) {
        return so == x;
    }
}
