package bridgetest;

/* What the bridge's tests call in Java: a plain answer, exceptions with
 * and without a message, and a recursion that overflows the Java stack. */
public class Calls {
    public static int twice(int n) {
        return 2 * n;
    }

    public static long wide(long n) {
        return n + 1;
    }

    public static void bad() {
        throw new IllegalArgumentException("bad");
    }

    public static void silent() {
        throw new RuntimeException();
    }

    public static int deep(int n) {
        return deep(n + 1) + 1;
    }

    /* An array of ints, one per index. */
    public static int[] ints(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) {
            a[i] = i;
        }
        return a;
    }

    public static String[] strings() {
        return new String[] {"a", "b"};
    }
}
