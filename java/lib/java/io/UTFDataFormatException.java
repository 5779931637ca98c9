package java.io;

/** Bytes that are not a well-formed modified UTF-8 text, or a text too long for one. */
public class UTFDataFormatException extends IOException {
    public UTFDataFormatException() {
    }

    public UTFDataFormatException(String message) {
        super(message);
    }
}
