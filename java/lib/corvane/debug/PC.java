package corvane.debug;

/** A place in a method's code. */
public interface PC {
    SourceLocation getSourceLocation();
}
