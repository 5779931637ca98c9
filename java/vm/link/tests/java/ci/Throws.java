package ci;

/** A constructor that throws after the object was made. */
public class Throws {
    public static Throws last;

    public Throws() {
        last = this;
        throw new RuntimeException("in constructor");
    }
}
