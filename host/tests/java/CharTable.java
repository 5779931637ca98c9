// Every character's classes, case mappings, digit and numeric value, a
// line each (java_library_test.cpp holds them against Python's
// unicodedata):
//   code type flags upper lower title digit numeric
// code and the mappings in four hexadecimal digits, type, digit (radix 36)
// and numeric in decimal, flags a 0 or 1 each for isDefined, isLetter,
// isDigit, isLetterOrDigit, isUpperCase, isLowerCase, isTitleCase,
// isSpaceChar, isWhitespace, isISOControl, isIdentifierIgnorable,
// isJavaIdentifierStart, isJavaIdentifierPart, isUnicodeIdentifierStart
// and isUnicodeIdentifierPart.
public class CharTable {
    public static void main(String[] args) {
        StringBuffer lines = new StringBuffer();
        for (int code = 0; code <= 0xFFFF; code++) {
            char c = (char) code;
            lines.append(hex(c)).append(' ').append(Character.getType(c)).append(' ');
            boolean[] flags = {
                Character.isDefined(c), Character.isLetter(c), Character.isDigit(c),
                Character.isLetterOrDigit(c), Character.isUpperCase(c), Character.isLowerCase(c),
                Character.isTitleCase(c), Character.isSpaceChar(c), Character.isWhitespace(c),
                Character.isISOControl(c), Character.isIdentifierIgnorable(c),
                Character.isJavaIdentifierStart(c), Character.isJavaIdentifierPart(c),
                Character.isUnicodeIdentifierStart(c), Character.isUnicodeIdentifierPart(c),
            };
            for (int i = 0; i < flags.length; i++) {
                lines.append(flags[i] ? '1' : '0');
            }
            lines.append(' ').append(hex(Character.toUpperCase(c))).append(' ').append(hex(Character.toLowerCase(c)))
                    .append(' ').append(hex(Character.toTitleCase(c))).append(' ').append(Character.digit(c, 36))
                    .append(' ').append(Character.getNumericValue(c)).append('\n');
            if ((code & 0xFFF) == 0xFFF) {
                System.out.print(lines.toString());
                lines.setLength(0);
            }
        }
    }

    private static String hex(char c) {
        String digits = Integer.toHexString(c);
        return "0000".substring(digits.length()).concat(digits);
    }
}
