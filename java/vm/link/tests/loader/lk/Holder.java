package lk;

/** Members of each access for the pool's access checks. */
public class Holder {
    private int secret;
    int shared;
    protected int inherited;
    public int open;
    private static void hush() {
    }
    public Holder() {
    }
}
