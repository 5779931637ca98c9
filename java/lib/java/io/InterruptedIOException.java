package java.io;

/** An input or output operation was interrupted; bytesTransferred says how far it got. */
public class InterruptedIOException extends IOException {
    public int bytesTransferred = 0;

    public InterruptedIOException() {
    }

    public InterruptedIOException(String message) {
        super(message);
    }
}
