package lk;

/** An exception whose printStackTrace tells the tests it was called. */
public class Traced extends RuntimeException {
    public void printStackTrace() {
        Lines.called("printStackTrace");
    }
}
