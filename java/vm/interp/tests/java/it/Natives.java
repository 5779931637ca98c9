package it;

/** A native that raises when asked to (interp_natives.tbl). */
public class Natives {
    static native int fail(int k);
    static native void askYield();

    /** A yield request left by a native is no exception. */
    static int afterYieldRequest() {
        askYield();
        return 7;
    }

    static int caught(int k) {
        int before = 10;
        try {
            return before + fail(k);
        } catch (ArithmeticException e) {
            return -before;
        }
    }
}
