package java.net;

/** A socket call failed; the message is WinSock's text for the error. */
public class SocketException extends java.io.IOException {
    public SocketException() {
    }

    public SocketException(String message) {
        super(message);
    }
}
