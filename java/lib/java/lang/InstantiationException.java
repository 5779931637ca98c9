package java.lang;

/** An object asked of an interface or abstract class. */
public class InstantiationException extends Exception {
    public InstantiationException() {
    }

    public InstantiationException(String message) {
        super(message);
    }
}
