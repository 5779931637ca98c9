package corvane.test;

/* What the toolkit tests' Java classes tell the fixture: lines of a log
 * kept by the native library SIM, which the fixture reads and clears. */
public class Sim {
    static {
        System.loadLibrary("sim");
    }

    /* Appends the line and a line end. */
    public static native void log(String line);

    /* The colour 0xRRGGBB the screen shows at a point, as Java sees it. */
    public static native int screenPixel(int x, int y);

    /* The lines logged since the fixture last read them. */
    public static native int pending();
}
