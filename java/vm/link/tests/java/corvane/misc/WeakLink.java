package corvane.misc;

/** The system class the VM marks as a weak link. */
public class WeakLink {
}
