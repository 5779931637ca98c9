package corvane.misc;

/**
 * The VM's console error stream, where the VM describes an exception no
 * code caught: what a thread group prints for an uncaught exception goes
 * here, in the same form, until the class library's own streams carry it.
 */
public final class ErrorConsole {
    private static final ErrorConsole stream = new ErrorConsole();

    private ErrorConsole() {
    }

    /** The stream object, for the trace printer that calls println(char[]). */
    public static ErrorConsole stream() {
        return stream;
    }

    public static void print(String text) {
        write(text);
    }

    public static void println(String text) {
        write(text.concat("\n"));
    }

    public void println(char[] line) {
        write(new String(line).concat("\n"));
    }

    private static native void write(String text);
}
