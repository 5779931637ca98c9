package rf;

/** An interface with a constant, a field its initialiser sets, and one method. */
public interface Named {
    int ANSWER = 42;
    Object MARK = new Object();

    String name();
}
