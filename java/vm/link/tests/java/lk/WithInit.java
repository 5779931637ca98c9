package lk;

/** An interface with a static initialiser. */
public interface WithInit {
    Object MADE = new Object();

    void run();
}
