package lk;

/** A package-private class with a static initialiser. */
class Hidden {
    static Object made = new Object();
}
