package it;

/** float and double arithmetic, conversions and comparisons. */
public class FloatMath {
    static float fadd(float a, float b) { return a + b; }
    static float fmul(float a, float b) { return a * b; }
    static float fdiv(float a, float b) { return a / b; }
    static float frem(float a, float b) { return a % b; }
    static float fneg(float a) { return -a; }
    static double dadd(double a, double b) { return a + b; }
    static double dsub(double a, double b) { return a - b; }
    static double ddiv(double a, double b) { return a / b; }
    static double drem(double a, double b) { return a % b; }
    static double dneg(double a) { return -a; }
    /** fcmpg: NaN makes a < b false. */
    static int flt(float a, float b) { return a < b ? 1 : 0; }
    /** fcmpl: NaN makes a > b false. */
    static int fgt(float a, float b) { return a > b ? 1 : 0; }
    static int feq(float a, float b) { return a == b ? 1 : 0; }
    static int dlt(double a, double b) { return a < b ? 1 : 0; }
    static int dgt(double a, double b) { return a > b ? 1 : 0; }
    static int deq(double a, double b) { return a == b ? 1 : 0; }
    static int f2i(float a) { return (int) a; }
    static long f2l(float a) { return (long) a; }
    static int d2i(double a) { return (int) a; }
    static long d2l(double a) { return (long) a; }
    static float d2f(double a) { return (float) a; }
    static double f2d(float a) { return a; }
    static float i2f(int a) { return a; }
    static double i2d(int a) { return a; }
    static float l2f(long a) { return a; }
    static double l2d(long a) { return a; }
    static float fconstants() { return 0.0f + 1.0f + 2.0f + 2.5f; }
    static double dconstants() { return 0.0 + 1.0 + 0.25; }
}
