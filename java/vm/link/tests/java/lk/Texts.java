package lk;

/** String constants, one of them shared with Texts2. */
public class Texts {
    public static String shared() {
        return "shared text";
    }

    public static String own() {
        return "only in Texts \u00e9\u4e2d";
    }
}
