package rf;

/** An interface that extends another. */
public interface Titled extends Named {
    String TITLE = "sir";

    String title();
}
