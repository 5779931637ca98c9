package basis.io;

/**
 * The converters of encodings of one byte per character: bytes 0 to 127
 * are ASCII, the others are looked up in a table of 128 characters.
 */
public abstract class ByteToCharSingleByte extends ByteToCharConverter {
    private final String encoding;
    private final String table;

    protected ByteToCharSingleByte(String encoding, String table) {
        this.encoding = encoding;
        this.table = table;
    }

    public int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        byteOff = inStart;
        charOff = outStart;
        while (byteOff < inEnd) {
            if (charOff >= outEnd) {
                throw new ConversionBufferFullException();
            }
            int b = input[byteOff] & 0xFF;
            char c = b < 0x80 ? (char) b : table.charAt(b - 0x80);
            if (c == '\uFFFD' && !subMode) {
                throw new MalformedInputException();
            }
            output[charOff++] = c;
            byteOff++;
        }
        return charOff - outStart;
    }

    public String getCharacterEncoding() {
        return encoding;
    }
}
