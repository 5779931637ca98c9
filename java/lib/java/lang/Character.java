package java.lang;

/**
 * A boxed char, and the character classes, digits and case mappings of
 * every Unicode 2.1 character (a later one is unassigned: UNASSIGNED, no
 * case, no digit).  The answers come from the attribute word of the
 * character in CharacterData (layout in js/jsstr.h): its general category,
 * its identifier class, its digit offset and numeric kind, and its case
 * offset; the few answers a word cannot hold are in CharacterData's
 * sorted tables.  Reflection reads and writes the value field first.
 */
public final class Character implements java.io.Serializable {
    public static final char MIN_VALUE = '\u0000';
    public static final char MAX_VALUE = '\uffff';
    public static final int MIN_RADIX = 2;
    public static final int MAX_RADIX = 36;
    public static final Class TYPE = Class.getPrimitiveClass("char");

    /* The general categories, as getType answers them (17 is unused). */
    public static final byte UNASSIGNED = 0;
    public static final byte UPPERCASE_LETTER = 1;
    public static final byte LOWERCASE_LETTER = 2;
    public static final byte TITLECASE_LETTER = 3;
    public static final byte MODIFIER_LETTER = 4;
    public static final byte OTHER_LETTER = 5;
    public static final byte NON_SPACING_MARK = 6;
    public static final byte ENCLOSING_MARK = 7;
    public static final byte COMBINING_SPACING_MARK = 8;
    public static final byte DECIMAL_DIGIT_NUMBER = 9;
    public static final byte LETTER_NUMBER = 10;
    public static final byte OTHER_NUMBER = 11;
    public static final byte SPACE_SEPARATOR = 12;
    public static final byte LINE_SEPARATOR = 13;
    public static final byte PARAGRAPH_SEPARATOR = 14;
    public static final byte CONTROL = 15;
    public static final byte FORMAT = 16;
    public static final byte PRIVATE_USE = 18;
    public static final byte SURROGATE = 19;
    public static final byte DASH_PUNCTUATION = 20;
    public static final byte START_PUNCTUATION = 21;
    public static final byte END_PUNCTUATION = 22;
    public static final byte CONNECTOR_PUNCTUATION = 23;
    public static final byte OTHER_PUNCTUATION = 24;
    public static final byte MATH_SYMBOL = 25;
    public static final byte CURRENCY_SYMBOL = 26;
    public static final byte MODIFIER_SYMBOL = 27;
    public static final byte OTHER_SYMBOL = 28;

    /* Identifier classes of the word (bits 16-18); odd classes are parts of
     * Unicode identifiers, classes 5 to 7 start Java identifiers. */
    private static final int ID_IGNORABLE = 1;
    private static final int ID_SPACE = 4;
    private static final int ID_START = 7;
    private static final int JAVA_START = 5;

    /* Numeric kinds of the word (bits 14-15). */
    private static final int DIGIT = 1;
    private static final int OTHER_NUMERIC = 2;
    private static final int LETTER_DIGIT = 3;

    private static final int HAS_TITLE = 1 << 19;
    private static final int HAS_UPPER = 1 << 20;
    private static final int HAS_LOWER = 1 << 21;

    private char value;

    public Character(char value) {
        this.value = value;
    }

    public char charValue() {
        return value;
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object other) {
        return other instanceof Character && ((Character) other).value == value;
    }

    public String toString() {
        char[] one = {value};
        return new String(one);
    }

    private static int word(char c) {
        int n = CharacterData.BLOCKS.charAt(CharacterData.INDEX.charAt(c >> 6) << 6 | (c & 63)) * 2;
        return CharacterData.WORDS.charAt(n) << 16 | CharacterData.WORDS.charAt(n + 1);
    }

    private static int idClass(char c) {
        return word(c) >> 16 & 7;
    }

    /** The signed case offset of the word. */
    private static int caseOffset(int word) {
        return word >> 22;
    }

    /** Where c is among the sorted characters of the table, or -1. */
    private static int find(String table, char c) {
        int low = 0;
        int high = table.length() - 1;
        while (low <= high) {
            int middle = (low + high) >>> 1;
            char at = table.charAt(middle);
            if (at < c) {
                low = middle + 1;
            } else if (at > c) {
                high = middle - 1;
            } else {
                return middle;
            }
        }
        return -1;
    }

    /** The general category: one of the byte constants above. */
    public static int getType(char c) {
        return word(c) & 0x1F;
    }

    public static boolean isDefined(char c) {
        return getType(c) != UNASSIGNED;
    }

    public static boolean isLowerCase(char c) {
        return getType(c) == LOWERCASE_LETTER;
    }

    public static boolean isUpperCase(char c) {
        return getType(c) == UPPERCASE_LETTER;
    }

    public static boolean isTitleCase(char c) {
        return getType(c) == TITLECASE_LETTER;
    }

    public static boolean isDigit(char c) {
        return getType(c) == DECIMAL_DIGIT_NUMBER;
    }

    /** Upper, lower or title case, modifier or other letters. */
    public static boolean isLetter(char c) {
        int type = getType(c);
        return type >= UPPERCASE_LETTER && type <= OTHER_LETTER;
    }

    public static boolean isLetterOrDigit(char c) {
        return isLetter(c) || isDigit(c);
    }

    /** Letters, letter numbers, currency symbols and connector punctuation. */
    public static boolean isJavaIdentifierStart(char c) {
        return idClass(c) >= JAVA_START;
    }

    /** What starts an identifier, digits, marks and the ignorable controls. */
    public static boolean isJavaIdentifierPart(char c) {
        int id = idClass(c);
        return id >= JAVA_START || (id & 1) != 0;
    }

    /** @deprecated the old name of isJavaIdentifierStart. */
    public static boolean isJavaLetter(char c) {
        return isJavaIdentifierStart(c);
    }

    /** @deprecated the old name of isJavaIdentifierPart. */
    public static boolean isJavaLetterOrDigit(char c) {
        return isJavaIdentifierPart(c);
    }

    /** Letters and letter numbers. */
    public static boolean isUnicodeIdentifierStart(char c) {
        return idClass(c) == ID_START;
    }

    /** What starts one, connector punctuation, digits, marks and the ignorable controls. */
    public static boolean isUnicodeIdentifierPart(char c) {
        return (idClass(c) & 1) != 0;
    }

    /** Controls other than white space (U+0000-U+0008, U+000E-U+001B, U+007F-U+009F) and format characters. */
    public static boolean isIdentifierIgnorable(char c) {
        return idClass(c) == ID_IGNORABLE;
    }

    /** Space, line and paragraph separators. */
    public static boolean isSpaceChar(char c) {
        int type = getType(c);
        return type >= SPACE_SEPARATOR && type <= PARAGRAPH_SEPARATOR;
    }

    /** The separators other than the no-break space, and the controls HT, LF, VT, FF, CR and U+001C-U+001F. */
    public static boolean isWhitespace(char c) {
        return idClass(c) == ID_SPACE;
    }

    /** @deprecated ISO-Latin-1 white space: HT, LF, FF, CR and the space. */
    public static boolean isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    }

    public static boolean isISOControl(char c) {
        return c <= '\u001f' || (c >= '\u007f' && c <= '\u009f');
    }

    public static char toUpperCase(char c) {
        int word = word(c);
        if ((word & HAS_UPPER) != 0) {
            return (char) (c - caseOffset(word));
        }
        int far = find(CharacterData.FAR, c);
        return far < 0 ? c : CharacterData.FAR_UPPER.charAt(far);
    }

    public static char toLowerCase(char c) {
        int word = word(c);
        if ((word & HAS_LOWER) != 0) {
            return (char) (c + caseOffset(word));
        }
        int far = find(CharacterData.FAR, c);
        return far < 0 ? c : CharacterData.FAR_LOWER.charAt(far);
    }

    /** The title case: the upper case, but for title-case letters and the letters of their pairs. */
    public static char toTitleCase(char c) {
        if ((word(c) & HAS_TITLE) == 0) {
            return toUpperCase(c);
        }
        int at = find(CharacterData.TITLE, c);
        return at < 0 ? c : CharacterData.TITLE_VALUES.charAt(at);
    }

    /** The value of a decimal digit or a letter digit (A-Z, a-z and their full-width forms: 10 to 35), or -1. */
    private static int digitValue(char c) {
        int word = word(c);
        int kind = word >> 14 & 3;
        int value = (c + (word >> 9)) & 31;
        return kind == DIGIT ? value : kind == LETTER_DIGIT ? value + 10 : -1;
    }

    /** The value of c as a digit of the radix, or -1. */
    public static int digit(char c, int radix) {
        if (radix < MIN_RADIX || radix > MAX_RADIX) {
            return -1;
        }
        int d = digitValue(c);
        return d < radix ? d : -1;
    }

    /** The value of a digit, a letter digit or a numeric character; -2 when it is no whole number, -1 for none. */
    public static int getNumericValue(char c) {
        if ((word(c) >> 14 & 3) != OTHER_NUMERIC) {
            return digitValue(c);
        }
        char value = CharacterData.NUMERIC_VALUES.charAt(find(CharacterData.NUMERIC, c));
        return value == '\ufffe' ? -2 : value;
    }

    public static char forDigit(int digit, int radix) {
        if (radix < MIN_RADIX || radix > MAX_RADIX || digit < 0 || digit >= radix) {
            return '\0';
        }
        return (char) (digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
}
