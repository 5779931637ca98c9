package vk;

/**
 * The well-formed stub of a second refused class (ProbeLax.j is loaded in
 * its place), reached with verification off.
 */
public class ProbeLax {
    public static int value() {
        return 1;
    }
}
