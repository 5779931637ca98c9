package basis.io;

/** The input holds a sequence the encoding does not allow. */
public class MalformedInputException extends java.io.CharConversionException {
    public MalformedInputException() {
    }

    public MalformedInputException(String message) {
        super(message);
    }
}
