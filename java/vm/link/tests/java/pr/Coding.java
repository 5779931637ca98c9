package pr;

import basis.io.ByteToCharConverter;
import basis.io.CharToByteConverter;
import basis.io.ConversionBufferFullException;
import basis.io.MalformedInputException;

/** The converters' edges: a full output, refused characters, unknown encodings. */
public class Coding {
    /** Where a conversion into 3 characters of 5 bytes stopped: bytes * 10 + chars. */
    public static int fullOutput(String encoding) throws Exception {
        ByteToCharConverter in = ByteToCharConverter.getConverter(encoding);
        byte[] bytes = {65, 66, (byte) 0xC0, 67, 68};
        char[] chars = new char[3];
        try {
            in.convert(bytes, 0, 5, chars, 0, 3);
            return -1;
        } catch (ConversionBufferFullException e) {
            return in.nextByteIndex() * 10 + in.nextCharIndex();
        }
    }

    /** The bytes of the text, '?' standing in while substitution is on. */
    public static String encode(String encoding, String text, boolean substitute) throws Exception {
        CharToByteConverter out = CharToByteConverter.getConverter(encoding);
        out.setSubstitutionMode(substitute);
        char[] chars = new char[text.length()];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = text.charAt(i);
        }
        byte[] bytes = new byte[chars.length];
        try {
            int n = out.convert(chars, 0, chars.length, bytes, 0, bytes.length);
            char[] shown = new char[n];
            for (int i = 0; i < n; i++) {
                shown[i] = (char) (bytes[i] & 0xFF);
            }
            return new String(shown);
        } catch (MalformedInputException e) {
            return "refused at ".concat(Integer.toString(out.nextCharIndex()));
        }
    }

    /** A code page's undefined byte: U+FFFD, or refused without substitution. */
    public static int undefinedByte(boolean substitute) throws Exception {
        ByteToCharConverter in = ByteToCharConverter.getConverter("Cp1252");
        in.setSubstitutionMode(substitute);
        char[] chars = new char[1];
        try {
            in.convert(new byte[] {(byte) 0x81}, 0, 1, chars, 0, 1);
            return chars[0];
        } catch (MalformedInputException e) {
            return -1;
        }
    }

    public static boolean unknownEncodingRefused() {
        try {
            CharToByteConverter.getConverter("EBCDIC-XYZ");
            return false;
        } catch (java.io.UnsupportedEncodingException e) {
            return e.getMessage().equals("EBCDIC-XYZ");
        }
    }

    public static boolean canConvert(String encoding, char c) throws Exception {
        CharToByteConverter out = CharToByteConverter.getConverter(encoding);
        return out.canConvert(c) && out.getMaxBytesPerChar() == 1 && out.getCharacterEncoding().equals(encoding);
    }
}
