package jn;

// Natives that native code binds itself, for the JNI registration tests.
public class Registered {
    static native int twice(int x);

    native int plus(int x);

    synchronized native int held();

    int plain() {
        return 0;
    }

    public static int callTwice(int x) {
        return twice(x);
    }

    public int callPlus(int x) {
        return plus(x);
    }
}
