package corvane.debug;

/** What a debugger asked about is no longer, or never was, there. */
public class InvalidInfoException extends RuntimeException {
    public InvalidInfoException() {
    }

    public InvalidInfoException(String message) {
        super(message);
    }
}
