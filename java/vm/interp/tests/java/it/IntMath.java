package it;

/** int arithmetic, each operation on its arguments so nothing folds. */
public class IntMath {
    static int add(int a, int b) { return a + b; }
    static int sub(int a, int b) { return a - b; }
    static int mul(int a, int b) { return a * b; }
    static int div(int a, int b) { return a / b; }
    static int rem(int a, int b) { return a % b; }
    static int neg(int a) { return -a; }
    static int shl(int a, int n) { return a << n; }
    static int shr(int a, int n) { return a >> n; }
    static int ushr(int a, int n) { return a >>> n; }
    static int and(int a, int b) { return a & b; }
    static int or(int a, int b) { return a | b; }
    static int xor(int a, int b) { return a ^ b; }
    static int i2b(int a) { return (byte) a; }
    static int i2c(int a) { return (char) a; }
    static int i2s(int a) { return (short) a; }

    /** iinc with a byte constant and, through wide, a 16-bit one. */
    static int increments(int a) {
        a += 100;
        a -= 128;
        a += 30000;
        a -= 32768;
        return a;
    }

    /** A local above 255 is reached through wide loads and stores. */
    static int wideLocals(int a) {
        int l0 = 0, l1 = 0, l2 = 0, l3 = 0, l4 = 0, l5 = 0, l6 = 0, l7 = 0, l8 = 0, l9 = 0;
        long[] pad = null;
        int v000 = a, v001 = a, v002 = a, v003 = a, v004 = a, v005 = a, v006 = a, v007 = a;
        int v008 = a, v009 = a, v010 = a, v011 = a, v012 = a, v013 = a, v014 = a, v015 = a;
        long w0 = 1, w1 = 2, w2 = 3, w3 = 4, w4 = 5, w5 = 6, w6 = 7, w7 = 8;
        long w8 = 1, w9 = 2, wa = 3, wb = 4, wc = 5, wd = 6, we = 7, wf = 8;
        double d0 = 1, d1 = 2, d2 = 3, d3 = 4, d4 = 5, d5 = 6, d6 = 7, d7 = 8;
        double d8 = 1, d9 = 2, da = 3, db = 4, dc = 5, dd = 6, de = 7, df = 8;
        long x0 = 1, x1 = 2, x2 = 3, x3 = 4, x4 = 5, x5 = 6, x6 = 7, x7 = 8;
        long x8 = 1, x9 = 2, xa = 3, xb = 4, xc = 5, xd = 6, xe = 7, xf = 8;
        double y0 = 1, y1 = 2, y2 = 3, y3 = 4, y4 = 5, y5 = 6, y6 = 7, y7 = 8;
        double y8 = 1, y9 = 2, ya = 3, yb = 4, yc = 5, yd = 6, ye = 7, yf = 8;
        long z0 = 1, z1 = 2, z2 = 3, z3 = 4, z4 = 5, z5 = 6, z6 = 7, z7 = 8;
        long z8 = 1, z9 = 2, za = 3, zb = 4, zc = 5, zd = 6, ze = 7, zf = 8;
        double q0 = 1, q1 = 2, q2 = 3, q3 = 4, q4 = 5, q5 = 6, q6 = 7, q7 = 8;
        double q8 = 1, q9 = 2, qa = 3, qb = 4, qc = 5, qd = 6, qe = 7, qf = 8;
        long r0 = 1, r1 = 2, r2 = 3, r3 = 4, r4 = 5, r5 = 6, r6 = 7, r7 = 8;
        long r8 = 1, r9 = 2, ra = 3, rb = 4, rc = 5, rd = 6, re = 7, rf = 8;
        double s0 = 1, s1 = 2, s2 = 3, s3 = 4, s4 = 5, s5 = 6, s6 = 7, s7 = 8;
        double s8 = 1, s9 = 2, sa = 3, sb = 4, sc = 5, sd = 6, se = 7, sf = 8;
        long far = a;
        double farD = 0.5;
        int farI = a;
        farI += 1000;
        far += farI;
        farD += far;
        return (int) farD + (int) sf + (int) zf;
    }
}
