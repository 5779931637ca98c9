package rf;

/** An interface with a constant and one method. */
public interface Named {
    int ANSWER = 42;

    String name();
}
