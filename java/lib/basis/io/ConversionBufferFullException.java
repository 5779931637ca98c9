package basis.io;

/** The output of a conversion is full; the converter's next indexes say where it stopped. */
public class ConversionBufferFullException extends java.io.CharConversionException {
    public ConversionBufferFullException() {
    }

    public ConversionBufferFullException(String message) {
        super(message);
    }
}
