package rf;

/** Methods and a constructor that throw what the tests hand them. */
public class Thrower {
    public static RuntimeException last;

    public Thrower(boolean fail) {
        if (fail) {
            last = new ArithmeticException("from constructor");
            throw last;
        }
    }

    public static void fail(String message) {
        last = new ArithmeticException(message);
        throw last;
    }

    public static void error() {
        throw new InternalError("deep");
    }
}
