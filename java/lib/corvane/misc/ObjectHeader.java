package corvane.misc;

/** The two bits of an object's collector header kept for the system's Java code. */
public final class ObjectHeader {
    private ObjectHeader() {
    }

    /** The object's two bits. */
    public static native int GetObjectHeader(Object object);

    /** Stores the low two bits of value; returns the bits before. */
    public static native int SetObjectHeader(Object object, int value);
}
