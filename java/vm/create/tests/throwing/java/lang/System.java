package java.lang;

/* A System whose start fails: what it throws stays pending once the VM is
 * created. */
public final class System {
    private System() {
    }

    private static void initializeSystemClass() {
        throw new IllegalArgumentException("no system today");
    }
}
