package basis.io;

/**
 * Turns the bytes of one encoding into characters.  convert takes the
 * bytes [inStart, inEnd) and writes characters from outStart up to
 * outEnd, answering how many it wrote; when the output is full it stops
 * with ConversionBufferFullException, nextByteIndex and nextCharIndex
 * saying where.  With substitution on, a byte without a character gives
 * U+FFFD, else MalformedInputException.  getConverter makes a new
 * converter of an encoding by its name (see Converters).
 */
public abstract class ByteToCharConverter extends Converter {
    public static ByteToCharConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (ByteToCharConverter) Converters.make(encoding, false);
    }

    public abstract int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public int getMaxCharsPerByte() {
        return 1;
    }

    /** Nothing is held back between calls by the converters here. */
    public int flush(char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        reset();
        return 0;
    }
}
