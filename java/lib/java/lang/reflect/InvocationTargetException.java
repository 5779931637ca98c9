package java.lang.reflect;

/**
 * What Method.invoke and Constructor.newInstance throw when the code they
 * called threw: it carries that exception.  The VM writes the target
 * field, which follows Throwable's two.
 */
public class InvocationTargetException extends Exception {
    private Throwable target;

    protected InvocationTargetException() {
    }

    public InvocationTargetException(Throwable target) {
        this.target = target;
    }

    public InvocationTargetException(Throwable target, String message) {
        super(message);
        this.target = target;
    }

    public Throwable getTargetException() {
        return target;
    }
}
