package java.io;

/** defaultWriteObject or defaultReadObject called outside a writeObject or readObject. */
public class NotActiveException extends ObjectStreamException {
    public NotActiveException() {
    }

    public NotActiveException(String message) {
        super(message);
    }
}
