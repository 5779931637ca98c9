package corvane.javascript;

/*
 * A script error thrown into Java: the message, and where the script
 * failed when the engine said so (its file, line, the line's text and the
 * index of the offending token in it).  The bridge constructs it with the
 * five-argument form; when it comes back out of Java to the script that
 * caused it, the script sees its own error again.
 */
public class JSException extends RuntimeException {
    public String filename;
    public int lineno;
    public String source;
    public int tokenIndex;

    public JSException() {
    }

    public JSException(String message) {
        super(message);
    }

    public JSException(String message, String filename, int lineno, String source, int tokenIndex) {
        super(message);
        this.filename = filename;
        this.lineno = lineno;
        this.source = source;
        this.tokenIndex = tokenIndex;
    }
}
