package lk;

/** Declares no interfaces: shares its superclass's interface table. */
public class Sub extends Impl {
    public void b() {
    }
}
