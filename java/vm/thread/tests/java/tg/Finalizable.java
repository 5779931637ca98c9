package tg;

/* An object with a finalizer. */
public class Finalizable {
    int serial;

    protected void finalize() {
        serial = -serial;
    }
}
