package lk;

/** Methods of every kind of access, for slot assignment across packages. */
public class Base {
    void pkgMethod() {
    }

    public void pub() {
    }

    protected void prot() {
    }

    static void stat() {
    }

    private void priv() {
    }

    public void toOverride() {
    }
}
