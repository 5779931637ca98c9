package ci;

/** Overrides Calls.who, so a call by name dispatches on the receiver. */
public class More extends Calls {
    public int who() {
        return 2;
    }
}
