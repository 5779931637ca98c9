// Character beyond Latin-1, a row of characters the issue of a program
// meets (the full range: java_library_test.cpp), then the digits, the
// deprecated names and the strings whose case depends on the tables.
public class Chars {
    public static void main(String[] args) {
        char[] row = {
            '\u03c9', '\u01c6', '\u01c5', '\u00df', '\u00b5', '\u212a', '\u00bd', '\u216b', '\u0663', '\uff21',
            '\u0378', '\u20ac', '\ufffc', '\u00ab', '\u30fb', '\u200b', '\u00a0', '\u000b', '\u0000', '\u0180',
            '\u10d0', '\u4e00', '\ud800', '\ue000',
        };
        for (int i = 0; i < row.length; i++) {
            char c = row[i];
            Show.line(Show.text(new Character(c)) + " type upper lower title numeric",
                    Character.getType(c) + " " + Show.text(new Character(Character.toUpperCase(c))) + " "
                    + Show.text(new Character(Character.toLowerCase(c))) + " "
                    + Show.text(new Character(Character.toTitleCase(c))) + " " + Character.getNumericValue(c));
            Show.line(Show.text(new Character(c)) + " letter digit space white javaStart javaPart ignorable",
                    Character.isLetter(c) + " " + Character.isDigit(c) + " " + Character.isSpaceChar(c) + " "
                    + Character.isWhitespace(c) + " " + Character.isJavaIdentifierStart(c) + " "
                    + Character.isJavaIdentifierPart(c) + " " + Character.isIdentifierIgnorable(c));
        }
        Object[][] digits = {
            {"7", new Integer(8)}, {"8", new Integer(8)}, {"z", new Integer(36)}, {"Z", new Integer(35)},
            {"a", new Integer(1)}, {"a", new Integer(37)}, {"\u0669", new Integer(10)}, {"\uff5a", new Integer(36)},
            {"\u00b2", new Integer(10)}, {"\u216b", new Integer(36)},
        };
        for (int i = 0; i < digits.length; i++) {
            char c = ((String) digits[i][0]).charAt(0);
            int radix = ((Integer) digits[i][1]).intValue();
            Show.line("digit(" + Show.text(new Character(c)) + ", " + radix + ")", new Integer(Character.digit(c, radix)));
        }
        int[][] forDigits = {{35, 36}, {9, 10}, {10, 10}, {-1, 10}, {1, 1}, {1, 37}};
        for (int i = 0; i < forDigits.length; i++) {
            Show.line("forDigit(" + forDigits[i][0] + ", " + forDigits[i][1] + ")",
                    new Character(Character.forDigit(forDigits[i][0], forDigits[i][1])));
        }
        Show.line("isJavaLetter($ 1), isJavaLetterOrDigit(1 U+0000 -)",
                Character.isJavaLetter('$') + " " + Character.isJavaLetter('1') + " " + Character.isJavaLetterOrDigit('1')
                + " " + Character.isJavaLetterOrDigit('\u0000') + " " + Character.isJavaLetterOrDigit('-'));
        Show.line("isSpace(U+000b U+000c), isISOControl(U+009f U+00a0)",
                Character.isSpace('\u000b') + " " + Character.isSpace('\u000c') + " " + Character.isISOControl('\u009f')
                + " " + Character.isISOControl('\u00a0'));
        Show.line("isUnicodeIdentifierStart(_ U+2160), isUnicodeIdentifierPart(_ $)",
                Character.isUnicodeIdentifierStart('_') + " " + Character.isUnicodeIdentifierStart('\u2160') + " "
                + Character.isUnicodeIdentifierPart('_') + " " + Character.isUnicodeIdentifierPart('$'));
        Show.line("MATH_SYMBOL TITLECASE_LETTER PRIVATE_USE", Character.MATH_SYMBOL + " " + Character.TITLECASE_LETTER
                + " " + Character.PRIVATE_USE);
        Show.line("\"Stra\\u00dfe \\u0436\\u0451\".toUpperCase()", "Stra\u00dfe \u0436\u0451".toUpperCase());
        Show.line("\"\\u0130 \\u212a\".toLowerCase()", "\u0130 \u212a".toLowerCase());
        Show.line("Integer.parseInt(\"\\u0661\\u0662\\uff13\")", new Integer(Integer.parseInt("\u0661\u0662\uff13")));
    }
}
