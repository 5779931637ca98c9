package lk;

/** Overrides the package-private method from inside the package. */
class Same extends Base {
    void pkgMethod() {
    }
}
