package it;

/** Run only while the inlining switch is set. */
public class Lossless {
    int value;
    Lossless(int v) { value = v; }
    int get() { return value; }
    static int call(int v) { return new Lossless(v).get(); }
}
