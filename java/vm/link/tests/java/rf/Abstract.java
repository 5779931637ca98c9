package rf;

/** A class no constructor can instantiate. */
public abstract class Abstract {
    public Abstract() {
    }
}
