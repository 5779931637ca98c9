package lk;

/** A static initialiser that throws. */
public class Thrower {
    static Object value = fail();

    static Object fail() {
        throw new RuntimeException("thrown");
    }
}
