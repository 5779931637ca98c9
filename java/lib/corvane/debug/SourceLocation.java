package corvane.debug;

/** A place in a source file. */
public interface SourceLocation {
    String getFileName();

    int getLineNumber();

    PC getPC();
}
