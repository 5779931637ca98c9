package lk.other;

/** A package-private class of another package. */
class Outsider {
}
