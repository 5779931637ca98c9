package rc;

/* String constants that two threads resolve at once: text's through ldc,
 * other's from native code. */
public class Constant {
    public static String text() {
        return "one constant resolved by two threads";
    }

    public static String other() {
        return "one constant resolved from native code";
    }
}
