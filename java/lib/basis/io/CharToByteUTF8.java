package basis.io;

/**
 * Characters to UTF-8: one to three bytes a character, four a surrogate
 * pair.  A high surrogate that ends the input is kept for the low one the
 * next call may begin with; a surrogate without its partner is written in
 * its own three-byte form, so every string comes back as it went.
 */
public class CharToByteUTF8 extends CharToByteConverter {
    /** The high surrogate the last input ended with, or 0. */
    private char high;

    private static boolean isHigh(char c) {
        return c >= '\uD800' && c <= '\uDBFF';
    }

    private static boolean isLow(char c) {
        return c >= '\uDC00' && c <= '\uDFFF';
    }

    public int convert(char[] input, int inStart, int inEnd, byte[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        charOff = inStart;
        byteOff = outStart;
        while (charOff < inEnd) {
            char c = input[charOff];
            if (high != 0) {
                if (isLow(c)) {
                    put(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00), output, outEnd);
                    high = 0;
                    charOff++;
                    continue;
                }
                put(high, output, outEnd);
                high = 0;
            }
            if (isHigh(c)) {
                high = c;
            } else {
                put(c, output, outEnd);
            }
            charOff++;
        }
        return byteOff - outStart;
    }

    /** Writes the bytes of one code point. */
    private void put(int v, byte[] output, int outEnd) throws ConversionBufferFullException {
        int more = v < 0x80 ? 0 : v < 0x800 ? 1 : v < 0x10000 ? 2 : 3;
        if (byteOff + more + 1 > outEnd) {
            throw new ConversionBufferFullException();
        }
        output[byteOff++] = (byte) (more == 0 ? v : (0xFF00 >> (more + 1)) | (v >> (6 * more)));
        for (int shift = 6 * (more - 1); shift >= 0; shift -= 6) {
            output[byteOff++] = (byte) (0x80 | (v >> shift & 0x3F));
        }
    }

    /** A kept high surrogate, in its own form. */
    public int flush(byte[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        byteOff = outStart;
        if (high != 0) {
            put(high, output, outEnd);
        }
        int made = byteOff - outStart;
        reset();
        return made;
    }

    public void reset() {
        super.reset();
        high = 0;
    }

    public int getMaxBytesPerChar() {
        return 3;
    }

    public boolean canConvert(char c) {
        return true;
    }

    public String getCharacterEncoding() {
        return "UTF8";
    }
}
