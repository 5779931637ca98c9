package tk;

/* What the test classes saw, one line per call, read and cleared by the
 * fixture (take). */
public class Log {
    private static String text = "";

    public static synchronized void add(String line) {
        text = text.concat(line).concat("\n");
    }

    public static synchronized String take() {
        String seen = text;
        text = "";
        return seen;
    }

    static String n(long value) {
        return Integer.toString((int) value);
    }

    static String n(int value) {
        return Integer.toString(value);
    }
}
