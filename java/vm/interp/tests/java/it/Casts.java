package it;

/** Type tests and casts of objects and arrays, and arrays of arrays. */
public class Casts {
    static Object ints() { return new int[2]; }
    static Object strings2() { return new String[1][1]; }

    static int intsAreObjects() { return ints() instanceof Object ? 1 : 0; }
    static int intsAreCloneable() { return ints() instanceof Cloneable ? 1 : 0; }
    static int intsAreSerializable() { return ints() instanceof java.io.Serializable ? 1 : 0; }
    static int intsAreNotLongs() { return ints() instanceof long[] ? 1 : 0; }
    static int intsAreNotObjectArrays() { return ints() instanceof Object[] ? 1 : 0; }
    static int stringsAreObjectArrays() { return strings2() instanceof Object[] ? 1 : 0; }
    static int stringsAreObjectArrays2() { return strings2() instanceof Object[][] ? 1 : 0; }
    static int stringsAreNotStringArrays() { return strings2() instanceof String[] ? 1 : 0; }
    static int stringsAreCloneableArrays() { return strings2() instanceof Cloneable[] ? 1 : 0; }
    static int nullIsNoInstance() { Object o = null; return o instanceof Object ? 1 : 0; }
    static int interfaceInstance() { Object o = new Square(2); return o instanceof Area ? 1 : 0; }
    static int notInterfaceInstance() { Object o = new Partial(); return o instanceof Area ? 1 : 0; }

    static int castArrayToObjectArray() { Object[] a = (Object[]) ints(); return a.length; }
    static int castObject() { Object o = new Object(); String s = (String) o; return s.length(); }
    static int castString() { Object o = "x"; Integer i = (Integer) o; return 0; }
    static int castNull() { Object o = null; String s = (String) o; return s == null ? 1 : 0; }
    static int castArrayUp() { Object o = strings2(); Object[][] a = (Object[][]) o; return a.length; }

    static int matrix(int a, int b, int c) {
        int[][][] m = new int[a][b][c];
        m[a - 1][b - 1][c - 1] = 5;
        return m.length * 10000 + m[0].length * 100 + m[0][0].length + m[a - 1][b - 1][c - 1] * 1000000;
    }
    static int partial(int a) {
        long[][] m = new long[a][];
        return m.length + (m[0] == null ? 100 : 0);
    }
    static int objects(int a, int b) {
        String[][] m = new String[a][b];
        Object[] row = m[a - 1];
        return row instanceof String[] ? m.length * 100 + row.length : -1;
    }
    /** A store into a row of a two-level array checks the row's element class. */
    static int rowStore() { Object[][] m = new Integer[2][2]; Object[] row = m[0]; row[0] = "text"; return 0; }
}
