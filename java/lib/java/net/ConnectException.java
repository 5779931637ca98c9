package java.net;

/** Nobody accepted the connection at the address and port. */
public class ConnectException extends SocketException {
    public ConnectException() {
    }

    public ConnectException(String message) {
        super(message);
    }
}
