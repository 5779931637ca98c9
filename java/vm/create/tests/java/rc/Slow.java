package rc;

/* call's invokevirtual (at offset 2) runs in its slow form the first time:
 * two threads run it first together. */
public class Slow {
    int base;

    public Slow(int base) {
        this.base = base;
    }

    int twice(int x) {
        return 2 * x + base;
    }

    public static int call(Slow s, int x) {
        return s.twice(x);
    }
}
