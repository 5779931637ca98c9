package java.lang;

/** System properties, as far as the VM's base asks for them. */
public final class System {
    private System() {
    }

    public static native String getProperty(String key, String fallback);
}
