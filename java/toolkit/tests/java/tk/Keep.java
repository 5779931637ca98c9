package tk;

/* Keeps what the fixture makes reachable from Java, since the collector
 * does not look into the test program's own static data. */
public class Keep {
    private static Object[] kept = new Object[64];
    private static int count;

    public static synchronized void keep(Object o) {
        if (count == kept.length) {
            Object[] more = new Object[2 * count];
            System.arraycopy(kept, 0, more, 0, count);
            kept = more;
        }
        kept[count++] = o;
    }
}
