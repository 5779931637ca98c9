package corvane.debug;

/**
 * A frame of a thread a debugger stopped: its state and the frame's
 * address, which the VM checks against the thread's frames before it
 * uses it.
 */
public class JavaStackFrameInfo implements StackFrameInfo {
    private ThreadState state;
    private int frame;

    public JavaStackFrameInfo(ThreadState state, int frame) {
        this.state = state;
        this.frame = frame;
    }

    public ThreadState getThreadState() {
        return state;
    }

    public StackFrameInfo getCaller() {
        return getCaller0();
    }

    private native StackFrameInfo getCaller0();

    public native PC getPC();
}
