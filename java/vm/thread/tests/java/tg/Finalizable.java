package tg;

/* An object with a finalizer, which notes its serial in the class's list;
 * a negative serial makes it throw afterwards. */
public class Finalizable {
    static int[] finalized = new int[256];
    static int count;
    int serial;

    protected void finalize() {
        finalized[count++] = serial;
        if (serial < 0) {
            throw new RuntimeException();
        }
    }
}
