package basis.io;

/**
 * Turns the bytes of one encoding into characters.  convert takes the
 * bytes [inStart, inEnd) and writes characters from outStart up to
 * outEnd, answering how many it wrote; when the output is full it stops
 * with ConversionBufferFullException, nextByteIndex and nextCharIndex
 * saying where.  With substitution on, a byte without a character gives
 * U+FFFD, else MalformedInputException.  getConverter makes a new
 * converter of an encoding by its name (see Converters).  A converter may
 * keep the start of a character the input ended in for the next call;
 * flush ends it.
 */
public abstract class ByteToCharConverter extends Converter {
    public static ByteToCharConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (ByteToCharConverter) Converters.make(encoding, false);
    }

    /** A converter of the platform encoding (file.encoding), or of 8859_1 when there is none here. */
    public static ByteToCharConverter getDefault() {
        try {
            return getConverter(System.getProperty("file.encoding", "8859_1"));
        } catch (java.io.UnsupportedEncodingException e) {
            return new ByteToChar8859_1();
        }
    }

    public abstract int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public int getMaxCharsPerByte() {
        return 1;
    }

    /** What the converter holds back (a sequence cut by the input's end) as characters, then reset. */
    public int flush(char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        reset();
        return 0;
    }
}
