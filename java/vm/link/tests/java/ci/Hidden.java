package ci;

/** Package-private, for the constructor's access check. */
class Hidden {
    public Hidden() {
    }
}
