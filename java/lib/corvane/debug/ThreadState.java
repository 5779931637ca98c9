package corvane.debug;

/**
 * A thread as a debugger stopped it: the VM keeps the thread's current
 * state in the thread, and reads the thread, the valid flag and the
 * saved current frame here (the resumed flag it sets).
 */
public class ThreadState {
    private Thread thread;
    private boolean valid;
    private boolean resumed;
    private int currentFrame;

    public static native ThreadState getThreadState(Thread thread);

    public Thread getThread() {
        return thread;
    }

    public boolean isValid() {
        return valid;
    }

    public boolean isResumed() {
        return resumed;
    }

    public native int countStackFrames();

    public native StackFrameInfo getCurrentFrame();

    public void resume() {
        resume0();
    }

    private native void resume0();
}
