package rf;

/** A superclass whose methods a subclass overrides. */
public class Base {
    public static int baseCount = 1;
    public int baseField = 10;

    public String who() {
        return "base";
    }

    public static String kind() {
        return "static base";
    }
}
