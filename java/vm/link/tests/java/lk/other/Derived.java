package lk.other;

/** Declares a method of the name of Base's package-private one. */
public class Derived extends lk.Base {
    void pkgMethod() {
    }

    public void pub() {
    }

    public void fresh() {
    }
}
