package lk;

/** A package-private class. */
class Hidden {
}
