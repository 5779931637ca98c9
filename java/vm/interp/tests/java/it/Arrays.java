package it;

/** Array creation, access, its errors and the pieces of large arrays. */
public class Arrays {
    static int intAt(int n, int i) { int[] a = new int[n]; a[n - 1] = 9; return a[i]; }
    static int storeAt(int n, int i) { int[] a = new int[n]; a[i] = 1; return a[i]; }
    static int nullLoad() { int[] a = null; return a[0]; }
    static int nullStore() { int[] a = null; a[0] = 1; return 0; }
    static int length(int n) { return new byte[n].length; }
    static int nullLength() { int[] a = null; return a.length; }
    static int negative(int n) { return new long[n].length; }
    static int negativeObjects(int n) { return new Object[n].length; }

    /** Every kind of element written and read back across the pieces. */
    static int ints(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) a[i] = i * 7 + 1;
        for (int i = 0; i < n; i++) if (a[i] != i * 7 + 1) return i;
        return -1;
    }
    static int longs(int n) {
        long[] a = new long[n];
        for (int i = 0; i < n; i++) a[i] = ((long) i << 33) + i;
        for (int i = 0; i < n; i++) if (a[i] != ((long) i << 33) + i) return i;
        return -1;
    }
    static int doubles(int n) {
        double[] a = new double[n];
        for (int i = 0; i < n; i++) a[i] = i + 0.5;
        for (int i = 0; i < n; i++) if (a[i] != i + 0.5) return i;
        return -1;
    }
    static int floats(int n) {
        float[] a = new float[n];
        for (int i = 0; i < n; i++) a[i] = i + 0.25f;
        for (int i = 0; i < n; i++) if (a[i] != i + 0.25f) return i;
        return -1;
    }
    static int bytes(int n) {
        byte[] a = new byte[n];
        for (int i = 0; i < n; i++) a[i] = (byte) (i * 3);
        for (int i = 0; i < n; i++) if (a[i] != (byte) (i * 3)) return i;
        return -1;
    }
    static int booleans(int n) {
        boolean[] a = new boolean[n];
        for (int i = 0; i < n; i++) a[i] = i % 3 == 0;
        for (int i = 0; i < n; i++) if (a[i] != (i % 3 == 0)) return i;
        return -1;
    }
    static int chars(int n) {
        char[] a = new char[n];
        for (int i = 0; i < n; i++) a[i] = (char) (i * 5 + 0x8000);
        for (int i = 0; i < n; i++) if (a[i] != (char) (i * 5 + 0x8000)) return i;
        return -1;
    }
    static int shorts(int n) {
        short[] a = new short[n];
        for (int i = 0; i < n; i++) a[i] = (short) (i * 5 + 0x8000);
        for (int i = 0; i < n; i++) if (a[i] != (short) (i * 5 + 0x8000)) return i;
        return -1;
    }
    static int objects(int n) {
        Object[] a = new Object[n];
        Object mark = new Object();
        for (int i = 0; i < n; i += 2) a[i] = mark;
        for (int i = 0; i < n; i++) if ((a[i] == mark) != (i % 2 == 0)) return i;
        return -1;
    }

    /** Sign and zero extension of the narrow element loads. */
    static int narrowLoads() {
        byte[] b = new byte[1];
        char[] c = new char[1];
        short[] s = new short[1];
        b[0] = (byte) 0xF0;
        c[0] = (char) 0xFFF0;
        s[0] = (short) 0xFFF0;
        return b[0] + c[0] + s[0];
    }

    /** Any reference array takes null. */
    static int storeNull() { Object[] a = new Integer[2]; a[1] = null; return a[1] == null ? 1 : 0; }
    /** A String in an array made as Integer[]. */
    static int storeWrongKind() { Object[] a = new Integer[2]; a[0] = "text"; return 0; }
    static int storeSubclass() { Throwable[] a = new Exception[1]; a[0] = new RuntimeException(); return 1; }
}
