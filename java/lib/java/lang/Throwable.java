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

    public String toString() {
        String name = getClass().getName();
        return detailMessage == null ? name : name.concat(": ").concat(detailMessage);
    }

    /** The throwable and its trace on the VM's console error stream. */
    public void printStackTrace() {
        corvane.misc.ErrorConsole.println(toString());
        printStackTrace0(corvane.misc.ErrorConsole.stream());
    }

    /** Records the calling thread's frames above the constructors. */
    public native Throwable fillInStackTrace();

    /** Hands each line of the trace to the stream's println(char[]). */
    private native void printStackTrace0(Object stream);
}
