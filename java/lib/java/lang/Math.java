package java.lang;

/**
 * The mathematical functions.  The natives are the C library's, with
 * Java's values where the two differ at a domain edge; max and min order
 * -0.0 below 0.0 and give NaN when either argument is NaN.
 */
public final class Math {
    public static final double E = 2.7182818284590452354;
    public static final double PI = 3.14159265358979323846;

    // The generator of random(), made on its first call.
    private static java.util.Random generator;

    private Math() {
    }

    /** A number in [0.0, 1.0) from one generator seeded by the clock. */
    public static double random() {
        return randomGenerator().nextDouble();
    }

    private static synchronized java.util.Random randomGenerator() {
        if (generator == null) {
            generator = new java.util.Random();
        }
        return generator;
    }

    public static native double sin(double a);

    public static native double cos(double a);

    public static native double tan(double a);

    public static native double asin(double a);

    public static native double acos(double a);

    public static native double atan(double a);

    public static native double exp(double a);

    public static native double log(double a);

    public static native double sqrt(double a);

    /** The remainder about the nearest multiple of b (a half to the even one). */
    public static native double IEEEremainder(double a, double b);

    public static native double ceil(double a);

    public static native double floor(double a);

    /** The nearest integral value, a half to the even one. */
    public static native double rint(double a);

    public static native double atan2(double y, double x);

    public static native double pow(double a, double b);

    public static int round(float a) {
        return (int) floor(a + 0.5f);
    }

    public static long round(double a) {
        return (long) floor(a + 0.5d);
    }

    public static int abs(int a) {
        return a < 0 ? -a : a;
    }

    public static long abs(long a) {
        return a < 0 ? -a : a;
    }

    /** -0.0f and 0.0f both give 0.0f. */
    public static float abs(float a) {
        return a <= 0.0f ? 0.0f - a : a;
    }

    public static double abs(double a) {
        return a <= 0.0d ? 0.0d - a : a;
    }

    public static int max(int a, int b) {
        return a >= b ? a : b;
    }

    public static long max(long a, long b) {
        return a >= b ? a : b;
    }

    public static int min(int a, int b) {
        return a <= b ? a : b;
    }

    public static long min(long a, long b) {
        return a <= b ? a : b;
    }

    public static float max(float a, float b) {
        if (a != a || b != b) {
            return Float.NaN;
        }
        if (a == 0.0f && b == 0.0f) {
            return Float.floatToIntBits(a) == 0 ? a : b;
        }
        return a >= b ? a : b;
    }

    public static double max(double a, double b) {
        if (a != a || b != b) {
            return Double.NaN;
        }
        if (a == 0.0d && b == 0.0d) {
            return Double.doubleToLongBits(a) == 0L ? a : b;
        }
        return a >= b ? a : b;
    }

    public static float min(float a, float b) {
        if (a != a || b != b) {
            return Float.NaN;
        }
        if (a == 0.0f && b == 0.0f) {
            return Float.floatToIntBits(a) != 0 ? a : b;
        }
        return a <= b ? a : b;
    }

    public static double min(double a, double b) {
        if (a != a || b != b) {
            return Double.NaN;
        }
        if (a == 0.0d && b == 0.0d) {
            return Double.doubleToLongBits(a) != 0L ? a : b;
        }
        return a <= b ? a : b;
    }
}
