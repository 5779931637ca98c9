package basis.io;

/**
 * What converters of both directions keep: where the last conversion
 * stopped in its input and output, and whether what the encoding cannot
 * express is substituted (the default) or refused.
 */
public abstract class Converter {
    protected int byteOff;
    protected int charOff;
    protected boolean subMode = true;

    public abstract String getCharacterEncoding();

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
}
