package jl;

// Natives whose names JNIMANGLE spells in the forms the VM tries, each
// form answering its own number: overloads, underscores and a letter
// beyond ASCII in the names.
public class Mangle {
    static {
        Runtime.getRuntime().load("JNIMANGLE");
    }

    static native int plain();

    static native int decorated();

    static native int shortFirst(int x);

    static native int longOnly(int x);

    static native int over(int x);

    static native int over(String s);

    static native int over(int[][] a, long j);

    static native int under_score();

    static native int caf\u00e9();

    native int instance(int x);

    static native int missing();

    public static int call(int which) {
        switch (which) {
            case 0: return plain();
            case 1: return decorated();
            case 2: return shortFirst(0);
            case 3: return longOnly(0);
            case 4: return over(0);
            case 5: return over("s");
            case 6: return over(new int[1][1], 0L);
            case 7: return under_score();
            case 8: return caf\u00e9();
            case 9: return new Mangle().instance(0);
            default: return missing();
        }
    }
}
