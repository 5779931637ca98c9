package lk;

/** Declares a finalizer. */
public class Finishing {
    protected void finalize() {
    }
}
