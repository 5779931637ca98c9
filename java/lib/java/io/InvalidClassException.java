package java.io;

/** A class the stream names does not match the local one, or cannot be made. */
public class InvalidClassException extends ObjectStreamException {
    public InvalidClassException() {
    }

    public InvalidClassException(String message) {
        super(message);
    }
}
