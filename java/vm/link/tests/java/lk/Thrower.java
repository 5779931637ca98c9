package lk;

/** A static initialiser that throws. */
public class Thrower {
    static Object value = new Object();
}
