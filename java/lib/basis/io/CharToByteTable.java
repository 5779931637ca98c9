package basis.io;

/**
 * Characters to bytes by a table of codes: a code up to 0xFF is one byte,
 * a larger one two (the lead byte first).  A character without a code is
 * written as the substitution bytes while substitution is on, else refused.
 */
public abstract class CharToByteTable extends CharToByteConverter {
    private final String encoding;

    protected CharToByteTable(String encoding) {
        this.encoding = encoding;
    }

    /** The code of c, or -1 when the encoding has none. */
    protected abstract int codeOf(char c);

    public int convert(char[] input, int inStart, int inEnd, byte[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        charOff = inStart;
        byteOff = outStart;
        while (charOff < inEnd) {
            int code = codeOf(input[charOff]);
            if (code < 0 && !subMode) {
                throw new MalformedInputException();
            }
            int size = code < 0 ? subBytes.length : code > 0xFF ? 2 : 1;
            if (byteOff + size > outEnd) {
                throw new ConversionBufferFullException();
            }
            if (code < 0) {
                for (int i = 0; i < size; i++) {
                    output[byteOff++] = subBytes[i];
                }
            } else {
                if (code > 0xFF) {
                    output[byteOff++] = (byte) (code >> 8);
                }
                output[byteOff++] = (byte) code;
            }
            charOff++;
        }
        return byteOff - outStart;
    }

    public String getCharacterEncoding() {
        return encoding;
    }

    public boolean canConvert(char c) {
        return codeOf(c) >= 0;
    }
}
