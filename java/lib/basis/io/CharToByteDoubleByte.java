package basis.io;

/**
 * Characters to the bytes of an encoding of single bytes and byte pairs:
 * one table of 65536 entries, each character's code + 1 (0: none; a code
 * above 0xFF is a pair, lead byte high), made once per encoding from its
 * ByteToChar tables by codesOf.
 */
public abstract class CharToByteDoubleByte extends CharToByteTable {
    private final char[] codes;

    protected CharToByteDoubleByte(String encoding, char[] codes) {
        super(encoding);
        this.codes = codes;
    }

    /**
     * The table of an encoding: each character takes the first code that
     * decodes to it, single bytes before pairs, then the extra pairs
     * (character, code) override.
     */
    protected static char[] codesOf(String single, String[] pages, int firstLead, int firstTrail,
            String extra) {
        char[] codes = new char[65536];
        for (int b = 0; b < 256; b++) {
            char c = single.charAt(b);
            if (c < '\uFFFD' && codes[c] == 0) {
                codes[c] = (char) (b + 1);
            }
        }
        for (int i = 0; i < pages.length; i++) {
            String page = pages[i];
            for (int t = 0; page != null && t < page.length(); t++) {
                char c = page.charAt(t);
                if (c < '\uFFFD' && codes[c] == 0) {
                    codes[c] = (char) ((((firstLead + i) << 8) | (firstTrail + t)) + 1);
                }
            }
        }
        for (int i = 0; i + 1 < extra.length(); i += 2) {
            codes[extra.charAt(i)] = (char) (extra.charAt(i + 1) + 1);
        }
        return codes;
    }

    protected int codeOf(char c) {
        return codes[c] - 1;
    }

    public int getMaxBytesPerChar() {
        return 2;
    }
}
