package lk;

/** A stream of trace lines, which hands each line to the tests. */
public class Lines {
    public void println(char[] line) {
        printed(line);
    }

    public static native void printed(char[] line);

    public static native void called(String method);
}
