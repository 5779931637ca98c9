package sun.io;

/**
 * Turns the bytes of one encoding into characters.  convert takes the
 * bytes [inStart, inEnd) and writes characters from outStart up to
 * outEnd, answering how many it wrote; when the output is full it stops
 * with ConversionBufferFullException, nextByteIndex and nextCharIndex
 * saying where.  getConverter makes a new converter of an encoding by its
 * name (see Converters).
 */
public abstract class ByteToCharConverter {
    protected int byteOff;
    protected int charOff;
    protected boolean subMode = true;

    public static ByteToCharConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (ByteToCharConverter) Converters.make(encoding, false);
    }

    public abstract int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public abstract String getCharacterEncoding();

    public int getMaxCharsPerByte() {
        return 1;
    }

    /** Nothing is held back between calls by the converters here. */
    public int flush(char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        reset();
        return 0;
    }

    public void reset() {
        byteOff = 0;
        charOff = 0;
    }

    public int nextByteIndex() {
        return byteOff;
    }

    public int nextCharIndex() {
        return charOff;
    }

    /** With substitution on (the default), bytes without a character give U+FFFD. */
    public void setSubstitutionMode(boolean on) {
        subMode = on;
    }
}
