package java.lang;

/** A static initialiser ended with an exception, which this one carries. */
public class ExceptionInInitializerError extends LinkageError {
    private Throwable exception;

    public ExceptionInInitializerError() {
    }

    public ExceptionInInitializerError(String message) {
        super(message);
    }

    public ExceptionInInitializerError(Throwable thrown) {
        exception = thrown;
    }

    public Throwable getException() {
        return exception;
    }
}
