package sun.io;

/**
 * Turns characters into the bytes of one encoding, the mirror of
 * ByteToCharConverter.  A character the encoding lacks gives the
 * substitution bytes ("?") while substitution is on (the default), else
 * MalformedInputException.
 */
public abstract class CharToByteConverter {
    protected int byteOff;
    protected int charOff;
    protected boolean subMode = true;
    protected byte[] subBytes = {(byte) '?'};

    public static CharToByteConverter getConverter(String encoding)
            throws java.io.UnsupportedEncodingException {
        return (CharToByteConverter) Converters.make(encoding, true);
    }

    public abstract int convert(char[] input, int inStart, int inEnd, byte[] output, int outStart,
            int outEnd) throws MalformedInputException, ConversionBufferFullException;

    public abstract String getCharacterEncoding();

    public abstract int getMaxBytesPerChar();

    public abstract boolean canConvert(char c);

    public int flush(byte[] output, int outStart, int outEnd)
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

    public void setSubstitutionMode(boolean on) {
        subMode = on;
    }

    public void setSubstitutionBytes(byte[] bytes) throws IllegalArgumentException {
        if (bytes.length > getMaxBytesPerChar()) {
            throw new IllegalArgumentException();
        }
        subBytes = bytes;
    }
}
