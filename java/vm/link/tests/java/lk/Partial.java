package lk;

/** Leaves b to its subclasses. */
public abstract class Partial implements I1 {
    public void a() {
    }
}
