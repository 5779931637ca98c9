package vk;

/**
 * The probe: calls a class whose file was replaced by one with refused
 * code, and tells whether VerifyError arrived (2) or the call ran (its
 * result).
 */
public class ProbeRun {
    public static int run() {
        try {
            return ProbeBad.value();
        } catch (VerifyError e) {
            return 2;
        }
    }

    public static int runLax() {
        try {
            return ProbeLax.value();
        } catch (VerifyError e) {
            return 2;
        }
    }
}
