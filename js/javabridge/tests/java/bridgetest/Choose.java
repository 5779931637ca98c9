package bridgetest;

/* Overloads for method choice: by table order within a class, by the
 * nearest class with a candidate, by the public test after choosing, and
 * every argument letter. */
public class Choose {
    public int n;

    public Choose() {
        n = -1;
    }

    public Choose(int n) {
        this.n = n;
    }

    Choose(String s) {
        n = -2;
    }

    public String f(String s) {
        return "f(String)";
    }

    public String f(Object o) {
        return "f(Object)";
    }

    String g(String s) {
        return "g(String)";
    }

    public String g(Object o) {
        return "g(Object)";
    }

    public static int twice(int n) {
        return 2 * n;
    }

    public int plus(int n) {
        return this.n + n;
    }

    public String all(byte b, char c, short s, int i, long j, float f, double d, boolean z) {
        return b + " " + (int) c + " " + s + " " + i + " " + j + " " + f + " " + d + " " + z;
    }

    public long wide(long j) {
        return j * 2;
    }

    public double half(double d) {
        return d / 2;
    }

    public void nothing() {
    }

    public Object same(Object o) {
        return o;
    }

    public String describe(Object o) {
        return o == null ? "null" : o.getClass().getName() + ":" + o;
    }

    public void fail() {
        throw new IllegalArgumentException("failed in Java");
    }
}
