package it;

/** long arithmetic and comparison. */
public class LongMath {
    static long add(long a, long b) { return a + b; }
    static long sub(long a, long b) { return a - b; }
    static long mul(long a, long b) { return a * b; }
    static long div(long a, long b) { return a / b; }
    static long rem(long a, long b) { return a % b; }
    static long neg(long a) { return -a; }
    static long shl(long a, int n) { return a << n; }
    static long shr(long a, int n) { return a >> n; }
    static long ushr(long a, int n) { return a >>> n; }
    static long and(long a, long b) { return a & b; }
    static long or(long a, long b) { return a | b; }
    static long xor(long a, long b) { return a ^ b; }
    static int cmp(long a, long b) { return a < b ? -1 : (a == b ? 0 : 1); }
    static int l2i(long a) { return (int) a; }
    static long i2l(int a) { return a; }
    static long constants() { return 1L + 0L + 0x123456789ABCDEFL; }
}
