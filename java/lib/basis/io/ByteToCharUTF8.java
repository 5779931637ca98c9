package basis.io;

/**
 * UTF-8 bytes to characters: one to three bytes a character, four a
 * surrogate pair.  A sequence cut by the end of the input is kept and
 * finished by the next call; flush gives U+FFFD for it.  A malformed
 * sequence (a byte that cannot lead one, a lead byte short of its
 * continuation bytes, an overlong form, a value past U+10FFFF) gives one
 * U+FFFD, or MalformedInputException without substitution, and a byte
 * that broke a sequence off is read afresh.  The three-byte forms of
 * surrogates give those characters, as Java strings hold them.
 */
public class ByteToCharUTF8 extends ByteToCharConverter {
    private static final char NONE = '\uFFFD';

    /** The bits of the sequence read so far. */
    private int value;
    /** Continuation bytes the sequence still needs (0: none begun). */
    private int needed;
    /** The least value the sequence's length may encode. */
    private int least;

    /** Room for the characters of one more result, else ConversionBufferFullException. */
    private void room(int chars, int outEnd) throws ConversionBufferFullException {
        if (charOff + chars > outEnd) {
            throw new ConversionBufferFullException();
        }
    }

    private void malformed(char[] output, int outEnd) throws MalformedInputException, ConversionBufferFullException {
        if (!subMode) {
            needed = 0;
            throw new MalformedInputException();
        }
        room(1, outEnd);
        output[charOff++] = NONE;
        needed = 0;
    }

    /** Begins a sequence at the lead byte b: false when b cannot lead one. */
    private boolean begin(int b) {
        int length = b >= 0xC0 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF8 ? 3 : 0;
        needed = length;
        value = b & (0x3F >> length);
        least = length == 1 ? 0x80 : length == 2 ? 0x800 : 0x10000;
        return length > 0;
    }

    public int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        byteOff = inStart;
        charOff = outStart;
        while (byteOff < inEnd) {
            int b = input[byteOff] & 0xFF;
            if (needed == 0) {
                if (b < 0x80) {
                    room(1, outEnd);
                    output[charOff++] = (char) b;
                } else if (!begin(b)) {
                    malformed(output, outEnd);
                }
                byteOff++;
            } else if ((b & 0xC0) != 0x80) {
                malformed(output, outEnd);
            } else if (needed > 1) {
                value = value << 6 | (b & 0x3F);
                needed--;
                byteOff++;
            } else {
                finish(value << 6 | (b & 0x3F), output, outEnd);
                byteOff++;
            }
        }
        return charOff - outStart;
    }

    /** The character or pair of the whole sequence's value. */
    private void finish(int v, char[] output, int outEnd) throws MalformedInputException, ConversionBufferFullException {
        if (v < least || v > 0x10FFFF) {
            malformed(output, outEnd);
        } else if (v < 0x10000) {
            room(1, outEnd);
            output[charOff++] = (char) v;
        } else {
            room(2, outEnd);
            output[charOff++] = (char) (0xD800 + ((v - 0x10000) >> 10));
            output[charOff++] = (char) (0xDC00 + (v & 0x3FF));
        }
        needed = 0;
    }

    /** A sequence the input ended in gives U+FFFD, or is refused without substitution. */
    public int flush(char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        charOff = outStart;
        if (needed > 0) {
            malformed(output, outEnd);
        }
        int made = charOff - outStart;
        reset();
        return made;
    }

    public void reset() {
        super.reset();
        needed = 0;
    }

    public String getCharacterEncoding() {
        return "UTF8";
    }
}
