package jsj;

import corvane.javascript.JSObject;

/* What the scripts of `corvane js --java` reach: fields of every kind,
 * a name that is both a field and a method, overloads, statics, arrays
 * large and small, exceptions, and calls back into the script. */
public class Members {
    public int count = 1000;
    public int big = 2000000000;
    public long neg = -5;
    public double ratio = 0.25;
    public char letter = 'A';
    public boolean yes = true;
    public String name = "members";
    public Object nothing;
    public static int total = 7;
    public int both = 3;
    private int hidden = 1;

    public Members() {
    }

    public Members(int count) {
        this.count = count;
    }

    public int both() {
        return 4 + hidden;
    }

    public String f(String s) {
        return "f(String)";
    }

    public String f(Object o) {
        return "f(Object)";
    }

    public static String st() {
        return "static";
    }

    public int add(int a, int b) {
        return a + b;
    }

    public long twice(long j) {
        return 2 * j;
    }

    public void boom() {
        throw new IllegalArgumentException("boom");
    }

    public Object echo(Object o) {
        return o;
    }

    public String kind(Object o) {
        return o == null ? "null" : o.getClass().getName();
    }

    public static int[] ints(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) {
            a[i] = i;
        }
        return a;
    }

    public static double[] doubles(int n) {
        return new double[n];
    }

    public static boolean[] flags() {
        return new boolean[] {true, false};
    }

    public static char[] chars() {
        return new char[] {'h', 'i'};
    }

    public static String[] strings() {
        return new String[] {"a", "b"};
    }

    public static long sum(int[] a) {
        long s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    public static Object call(JSObject o, String method) {
        return o.call(method, null);
    }

    public static Object eval(JSObject o, String text) {
        return o.eval(text);
    }

    public static Object member(JSObject o, String name) {
        return o.getMember(name);
    }
}
