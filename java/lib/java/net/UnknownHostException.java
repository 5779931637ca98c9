package java.net;

/** A host name that does not resolve, or may not be looked up. */
public class UnknownHostException extends java.io.IOException {
    public UnknownHostException() {
    }

    public UnknownHostException(String message) {
        super(message);
    }
}
