package rc;

/* One String constant that two threads resolve at once. */
public class Constant {
    public static String text() {
        return "one constant resolved by two threads";
    }
}
