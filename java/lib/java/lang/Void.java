package java.lang;

/** The holder of void's class; it has no instances. */
public final class Void {
    public static final Class TYPE = Class.getPrimitiveClass("void");

    private Void() {
    }
}
