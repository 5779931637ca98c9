package basis.io;

/**
 * The converters of encodings of single bytes and of pairs of a lead byte
 * and a trail byte.  The tables come from the encoding's class (see
 * ByteToCharSJIS and the others): each byte alone, and per lead byte the
 * characters of its pairs.  A lead byte that ends the input is held and
 * joins the first byte of the next call; flush gives U+FFFD for it (or
 * refuses it without substitution).  A lead byte followed by a byte that is
 * no trail byte is malformed alone, and the byte after it is read afresh.
 */
public abstract class ByteToCharDoubleByte extends ByteToCharConverter {
    private static final char NONE = '\uFFFD';
    private static final char LEAD = '\uFFFE';
    private static final char NO_TRAIL = '\uFFFF';

    private final String encoding;
    private final String single;
    private final String[] pages;
    private final int firstLead;
    private final int firstTrail;
    /** The lead byte the last input ended with, or -1. */
    private int held = -1;

    protected ByteToCharDoubleByte(String encoding, String single, String[] pages, int firstLead,
            int firstTrail) {
        this.encoding = encoding;
        this.single = single;
        this.pages = pages;
        this.firstLead = firstLead;
        this.firstTrail = firstTrail;
    }

    /** The character of the pair; NO_TRAIL when the second byte is no trail byte. */
    private char pairOf(int lead, int trail) {
        String page = pages[lead - firstLead];
        int at = trail - firstTrail;
        return at >= 0 && at < page.length() ? page.charAt(at) : NO_TRAIL;
    }

    public int convert(byte[] input, int inStart, int inEnd, char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        byteOff = inStart;
        charOff = outStart;
        while (byteOff < inEnd) {
            // The bytes of this input the character takes before its trail byte.
            int before = held >= 0 ? 0 : 1;
            int lead = held >= 0 ? held : input[byteOff] & 0xFF;
            char c = single.charAt(lead);
            int size = 1;
            if (c == LEAD) {
                if (byteOff + before >= inEnd) {
                    held = lead;
                    byteOff = inEnd;
                    break;
                }
                c = pairOf(lead, input[byteOff + before] & 0xFF);
                size = before + 1;
                if (c == NO_TRAIL) {
                    c = NONE;
                    size = before;
                }
            }
            if (charOff >= outEnd) {
                throw new ConversionBufferFullException();
            }
            if (c == NONE && !subMode) {
                throw new MalformedInputException();
            }
            output[charOff++] = c;
            held = -1;
            byteOff += size;
        }
        return charOff - outStart;
    }

    /** A held lead byte gives U+FFFD, or is refused without substitution. */
    public int flush(char[] output, int outStart, int outEnd)
            throws MalformedInputException, ConversionBufferFullException {
        if (held < 0) {
            reset();
            return 0;
        }
        if (!subMode) {
            reset();
            throw new MalformedInputException();
        }
        if (outStart >= outEnd) {
            throw new ConversionBufferFullException();
        }
        output[outStart] = NONE;
        reset();
        return 1;
    }

    public void reset() {
        super.reset();
        held = -1;
    }

    public String getCharacterEncoding() {
        return encoding;
    }
}
