package java.lang;

/**
 * What a throw statement throws; carries an optional message and the trace
 * of the frames that made it.  The VM reads the two fields by position:
 * the trace first, then the message.
 */
public class Throwable implements java.io.Serializable {
    private transient Object backtrace;
    private String detailMessage;

    public Throwable() {
        fillInStackTrace();
    }

    public Throwable(String message) {
        fillInStackTrace();
        detailMessage = message;
    }

    public String getMessage() {
        return detailMessage;
    }

    /** The message for the user's locale: the message itself here. */
    public String getLocalizedMessage() {
        return getMessage();
    }

    public String toString() {
        String name = getClass().getName();
        return detailMessage == null ? name : name.concat(": ").concat(detailMessage);
    }

    /** Records the calling thread's frames above the constructors. */
    public native Throwable fillInStackTrace();

    /** Prints this throwable and its trace to the standard error stream. */
    public void printStackTrace() {
        printStackTrace(System.err);
    }

    /** Prints this throwable's text, then a line for each frame of its trace. */
    public void printStackTrace(java.io.PrintStream s) {
        synchronized (s) {
            s.println(this);
            printStackTrace0(s);
        }
    }

    public void printStackTrace(java.io.PrintWriter s) {
        synchronized (s) {
            s.println(this);
            printStackTrace0(s);
        }
    }

    /** Hands each line of the trace to the stream's println(char[]). */
    native void printStackTrace0(Object stream);
}
