package corvane.debug;

/** One frame of a stopped thread. */
public interface StackFrameInfo {
    StackFrameInfo getCaller();

    PC getPC();
}
