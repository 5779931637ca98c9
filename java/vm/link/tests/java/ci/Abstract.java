package ci;

/** Cannot be constructed. */
public abstract class Abstract {
    public Abstract() {
    }
}
