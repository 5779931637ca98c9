package java.util;

/** A Stack was popped or peeked at while empty. */
public class EmptyStackException extends RuntimeException {
    public EmptyStackException() {
    }
}
