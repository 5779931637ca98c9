package vk;

/**
 * The well-formed stub the probe lk/ProbeRun is compiled against; the
 * class loaded in its place is ProbeBad.j, whose code the verifier refuses.
 */
public class ProbeBad {
    public static int value() {
        return 1;
    }
}
