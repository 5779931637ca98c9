package ci;

/** A static initialiser that counts its runs. */
public class InitOnce {
    public static int runs;

    static {
        runs++;
    }
}
