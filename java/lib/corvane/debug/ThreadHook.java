package corvane.debug;

/** What a debugger attaches to a thread. */
public interface ThreadHook {
}
