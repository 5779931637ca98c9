package pr;

import basis.io.ByteToCharConverter;
import basis.io.CharToByteConverter;
import basis.io.ConversionBufferFullException;
import basis.io.MalformedInputException;

/**
 * The double-byte converters over whole texts: bytes travel as the low
 * bytes of a string's characters.
 */
public class WideCoding {
    private static byte[] bytesOf(String text) {
        byte[] bytes = new byte[text.length()];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) text.charAt(i);
        }
        return bytes;
    }

    private static char[] charsOf(String text) {
        char[] chars = new char[text.length()];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = text.charAt(i);
        }
        return chars;
    }

    private static String shown(byte[] bytes, int n) {
        char[] chars = new char[n];
        for (int i = 0; i < n; i++) {
            chars[i] = (char) (bytes[i] & 0xFF);
        }
        return new String(chars);
    }

    /**
     * The characters of the bytes, converted in two calls split at `at`,
     * then flushed; "refused at N" (the converter's next byte) when a byte
     * is refused without substitution.
     */
    public static String decode(String encoding, String text, int at, boolean substitute) throws Exception {
        ByteToCharConverter in = ByteToCharConverter.getConverter(encoding);
        in.setSubstitutionMode(substitute);
        byte[] bytes = bytesOf(text);
        char[] chars = new char[bytes.length + 1];
        int n = 0;
        try {
            n += in.convert(bytes, 0, at, chars, n, chars.length);
            n += in.convert(bytes, at, bytes.length, chars, n, chars.length);
            n += in.flush(chars, n, chars.length);
        } catch (MalformedInputException e) {
            return "refused at ".concat(Integer.toString(in.nextByteIndex()));
        }
        return new String(chars, 0, n);
    }

    /** The bytes of the text, or "refused at N" (the next character). */
    public static String encode(String encoding, String text, boolean substitute) throws Exception {
        CharToByteConverter out = CharToByteConverter.getConverter(encoding);
        out.setSubstitutionMode(substitute);
        char[] chars = charsOf(text);
        byte[] bytes = new byte[chars.length * out.getMaxBytesPerChar()];
        try {
            return shown(bytes, out.convert(chars, 0, chars.length, bytes, 0, bytes.length));
        } catch (MalformedInputException e) {
            return "refused at ".concat(Integer.toString(out.nextCharIndex()));
        }
    }

    /** Where encoding into `room` bytes stopped: characters * 100 + bytes; -1 when it did not. */
    public static int encodeFull(String encoding, String text, int room) throws Exception {
        CharToByteConverter out = CharToByteConverter.getConverter(encoding);
        char[] chars = charsOf(text);
        try {
            out.convert(chars, 0, chars.length, new byte[room], 0, room);
            return -1;
        } catch (ConversionBufferFullException e) {
            return out.nextCharIndex() * 100 + out.nextByteIndex();
        }
    }

    /** Where decoding into `room` characters stopped: bytes * 100 + characters; -1 when it did not. */
    public static int decodeFull(String encoding, String text, int room) throws Exception {
        ByteToCharConverter in = ByteToCharConverter.getConverter(encoding);
        byte[] bytes = bytesOf(text);
        try {
            in.convert(bytes, 0, bytes.length, new char[room], 0, room);
            return -1;
        } catch (ConversionBufferFullException e) {
            return in.nextByteIndex() * 100 + in.nextCharIndex();
        }
    }

    /** Whether the converter can encode c, with its encoding's name and two bytes at most. */
    public static boolean canConvert(String encoding, char c) throws Exception {
        CharToByteConverter out = CharToByteConverter.getConverter(encoding);
        return out.canConvert(c) && out.getMaxBytesPerChar() == 2 && out.getCharacterEncoding().equals(encoding);
    }
}
