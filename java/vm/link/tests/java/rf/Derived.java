package rf;

/** Overrides Base's method and implements an interface. */
public class Derived extends Base implements Titled {
    public int derivedField = 20;

    public String who() {
        return "derived";
    }

    public String name() {
        return "derived name";
    }

    public String title() {
        return "derived title";
    }

    public static String only() {
        return "only";
    }
}
