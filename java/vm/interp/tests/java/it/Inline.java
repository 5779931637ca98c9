package it;

// Bodies for the inlining analysis: each is run once by warm() (or
// warmSwitched(), with the inlining switch set), so its code holds the
// quick forms the analysis reads.
public class Inline {
    int x = 7;
    long wide = 5L;
    int y = 3;
    static int[] cells = {4, 5, 6};

    final int getX() { return x; }
    final long getWide() { return wide; }
    final void setX(int v) { x = v; }
    final int getY() { return y; }
    final int otherX(Inline o) { return o.x; }
    final void nothing() { }
    final Inline self() { return this; }
    final int five() { return 5; }
    int notFinal() { return x; }

    static void empty(int a, long b) { }
    static int id(int a) { return a; }
    static long firstOf(long a, int b) { return a; }
    static int second(int a, int b) { return b; }
    static int constant() { return 5; }
    static int at(int[] a, int i) { return a[i]; }
    static int atDropOne(int[] a, int i, int j) { return a[i]; }
    static int atDropFour(int[] a, int i, long j, long k) { return a[i]; }
    static int atDropFive(int[] a, int i, long j, long k, int l) { return a[i]; }
    static String text() { return "inline"; }
    static int branch(int a) { return a > 0 ? 1 : 2; }
    static int store(int a) { int b = a; return b; }
    static int twoCalls(int a) { return id(id(a)); }
    static synchronized int locked(int a) { return a; }
    static int guarded(int a) {
        try { return a; } catch (RuntimeException e) { return 0; }
    }

    static int useGetter(Inline o) { return o.getX(); }

    static int warm() {
        Inline o = new Inline();
        int s = o.getX() + (int) o.getWide() + o.getY() + o.otherX(o) + o.five() + o.notFinal();
        o.setX(8);
        o.nothing();
        s += o.self().x;
        empty(1, 2L);
        s += id(1) + (int) firstOf(2L, 3) + second(4, 5) + constant();
        s += at(cells, 1) + atDropOne(cells, 1, 2) + atDropFour(cells, 1, 2L, 3L) + atDropFive(cells, 1, 2L, 3L, 4);
        s += text().length() + branch(1) + store(2) + twoCalls(3) + locked(4) + guarded(5);
        for (int i = 0; i < 3; i++) s += useGetter(o);
        return s;
    }

    final int getYSwitched() { return y; }

    static int warmSwitched() { return new Inline().getYSwitched(); }
}
