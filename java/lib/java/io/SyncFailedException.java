package java.io;

/** A descriptor's data could not be forced out to its device. */
public class SyncFailedException extends IOException {
    public SyncFailedException(String message) {
        super(message);
    }
}
