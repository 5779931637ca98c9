package jn;

// A Java caller of a JNI native, for the JNI tests: the native's body is
// the test's, so a test sees its references and stack from Java.
public class Natives {
    static native int run(int which);

    public static int call(int which) {
        return run(which) + 1;
    }
}
