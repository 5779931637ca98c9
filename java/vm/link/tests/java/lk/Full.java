package lk;

/** Implements what its abstract superclass left out. */
public class Full extends Partial {
    public void b() {
    }
}
