package it;

/** A native that raises when asked to (interp_natives.tbl). */
public class Natives {
    static native int fail(int k);

    static int caught(int k) {
        int before = 10;
        try {
            return before + fail(k);
        } catch (ArithmeticException e) {
            return -before;
        }
    }
}
