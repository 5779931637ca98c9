package jr;

// The Java callers of JRITEST's natives, which look at the frames that
// called them through the debugger interface; an interface of its own for
// the reflection tests.
public class Probe implements Runnable {
    public void run() {}

    // What the debugger interface says of the native's frame and its
    // callers, left here by the native.
    public static String seen;

    public static native void frames();

    public static void outer() {
        middle(7);
    }

    static void middle(int x) {
        if (x > 0) {
            frames();
        }
    }
}
