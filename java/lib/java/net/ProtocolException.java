package java.net;

/** The protocol below the socket failed. */
public class ProtocolException extends java.io.IOException {
    public ProtocolException() {
    }

    public ProtocolException(String message) {
        super(message);
    }
}
