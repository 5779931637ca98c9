package basis.io;

/**
 * Turns characters into the bytes of one encoding, the mirror of
 * ByteToCharConverter.  A character the encoding lacks gives the
 * substitution bytes ("?") while substitution is on, else
 * MalformedInputException.  A converter may keep the last character of
 * an input for the next call; flush ends it.
 */
public abstract class CharToByteConverter extends Converter {
    protected byte[] subBytes = {(byte) '?'};

    public static CharToByteConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (CharToByteConverter) Converters.make(encoding, true);
    }

    /** A converter of the platform encoding (file.encoding), or of 8859_1 when there is none here. */
    public static CharToByteConverter getDefault() {
        try {
            return getConverter(System.getProperty("file.encoding", "8859_1"));
        } catch (java.io.UnsupportedEncodingException e) {
            return new CharToByte8859_1();
        }
    }

    public abstract int convert(char[] input, int inStart, int inEnd, byte[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public abstract int getMaxBytesPerChar();

    public abstract boolean canConvert(char c);

    /** What the converter holds back (half a surrogate pair) as bytes, then reset. */
    public int flush(byte[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        reset();
        return 0;
    }

    public void setSubstitutionBytes(byte[] bytes) throws IllegalArgumentException {
        if (bytes.length > getMaxBytesPerChar()) {
            throw new IllegalArgumentException();
        }
        subBytes = bytes;
    }
}
