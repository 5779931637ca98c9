package java.lang;

/** A cast to a class the object is no instance of; the message names the object's class. */
public class ClassCastException extends RuntimeException {
    public ClassCastException() {
    }

    public ClassCastException(String message) {
        super(message);
    }
}
