package basis.io;

/**
 * Turns characters into the bytes of one encoding, the mirror of
 * ByteToCharConverter.  A character the encoding lacks gives the
 * substitution bytes ("?") while substitution is on, else
 * MalformedInputException.
 */
public abstract class CharToByteConverter extends Converter {
    protected byte[] subBytes = {(byte) '?'};

    public static CharToByteConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (CharToByteConverter) Converters.make(encoding, true);
    }

    public abstract int convert(char[] input, int inStart, int inEnd, byte[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public abstract int getMaxBytesPerChar();

    public abstract boolean canConvert(char c);

    /** Nothing is held back between calls by the converters here. */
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
