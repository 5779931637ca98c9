package it;

/** Static, virtual, private and super calls and their results. */
public class Calls {
    int value;

    Calls(int v) { value = v; }

    int get() { return value; }
    private int hidden() { return value * 2; }
    int callsHidden() { return hidden(); }
    long wide(long a, int b, double c) { return a + b + (long) c + value; }

    static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
    static int virtualCall(int v) { return new Calls(v).get(); }
    static int overridden(int v) { Calls c = new Sub(v); return c.get(); }
    static int superCall(int v) { return new Sub(v).base(); }
    static int privateCall(int v) { return new Sub(v).callsHidden(); }
    static long manyWords(long a, int b) { return new Calls(3).wide(a, b, 2.75); }
    static int nullCall() { Calls c = null; return c.get(); }
    private int aMethodWhoseNameIsLongerThanTheSixtyFourBytesOfTheMessageBuffer(int a) { return a; }
    static int nullLongCall() { Calls c = null; return c.aMethodWhoseNameIsLongerThanTheSixtyFourBytesOfTheMessageBuffer(1); }
    static int nullField() { Calls c = null; return c.value; }
    static Calls make(int v) { return new Calls(v); }
    static int getOf(Calls c) { return c.get(); }
    static int hiddenOf(Calls c) { return c.hidden(); }
    static int equalsOf(Object o) { return o.equals(o) ? 1 : 0; }
    static int nullStoreField() { Calls c = null; c.value = 3; return 0; }
    static int objectMethodOnArray() { int[] a = new int[3]; return a.equals(a) ? 1 : 0; }
    static int objectMethod() { Object o = new Calls(1); return o.equals(o) ? 1 : 0; }
    static int packagePrivate(int v) { return new it.other.Far(v).reach(); }

    /** Recursion deep enough to need many stack segments. */
    static int depth(int n) { return n == 0 ? 0 : depth(n - 1) + 1; }
    static int overflow(int n) { return overflow(n + 1) + 1; }
    static int overflowCaught() {
        try {
            overflow(0);
        } catch (StackOverflowError e) {
            return depth(1000);
        }
        return -1;
    }
}

class Sub extends Calls {
    Sub(int v) { super(v); }
    int get() { return value + 1000; }
    int base() { return super.get(); }
    private int hidden() { return -1; }
}
