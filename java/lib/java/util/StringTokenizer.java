package java.util;

/**
 * Splits a string into tokens: the runs of characters between delimiter
 * characters, and (when returnTokens is set) each delimiter as a token of
 * its own.  The delimiters may change between calls of nextToken.
 */
public class StringTokenizer implements Enumeration {
    private final String text;
    private String delimiters;
    private final boolean returnTokens;
    private int at;

    public StringTokenizer(String text, String delimiters, boolean returnTokens) {
        this.text = text;
        this.delimiters = delimiters;
        this.returnTokens = returnTokens;
    }

    public StringTokenizer(String text, String delimiters) {
        this(text, delimiters, false);
    }

    /** Delimited by space, tab, line feed and carriage return. */
    public StringTokenizer(String text) {
        this(text, " \t\n\r", false);
    }

    private boolean isDelimiter(int i) {
        return delimiters.indexOf(text.charAt(i)) >= 0;
    }

    /** Where the next token begins, from i: past the delimiters unless they are tokens. */
    private int tokenStart(int i) {
        if (!returnTokens) {
            while (i < text.length() && isDelimiter(i)) {
                i++;
            }
        }
        return i;
    }

    /** One past the end of the token that begins at i. */
    private int tokenEnd(int i) {
        if (returnTokens && isDelimiter(i)) {
            return i + 1;
        }
        while (i < text.length() && !isDelimiter(i)) {
            i++;
        }
        return i;
    }

    public boolean hasMoreTokens() {
        return tokenStart(at) < text.length();
    }

    public String nextToken() {
        int start = tokenStart(at);
        if (start >= text.length()) {
            throw new NoSuchElementException();
        }
        at = tokenEnd(start);
        return text.substring(start, at);
    }

    /** Takes the new delimiters for this and the later tokens. */
    public String nextToken(String delimiters) {
        this.delimiters = delimiters;
        return nextToken();
    }

    public boolean hasMoreElements() {
        return hasMoreTokens();
    }

    public Object nextElement() {
        return nextToken();
    }

    /** How many tokens nextToken would give with the present delimiters. */
    public int countTokens() {
        int n = 0;
        for (int i = tokenStart(at); i < text.length(); i = tokenStart(tokenEnd(i))) {
            n++;
        }
        return n;
    }
}
