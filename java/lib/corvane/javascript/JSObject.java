package corvane.javascript;

/*
 * A script object as Java sees it.  The bridge makes one wrapper per
 * script object and keeps the pair in its table while the wrapper lives;
 * the wrapper's only state is the address of its script object in
 * `internal`, which Java code can neither read nor set, and the natives
 * use it only after the bridge's table confirms that it names a script
 * object wrapped by this very object.  Every method runs in the script
 * engine on that object and throws JSException when the script fails;
 * values cross as the bridge converts them (numbers become
 * java.lang.Double, booleans java.lang.Boolean, strings java.lang.String,
 * other script objects their JSObject, Java objects themselves).  The
 * bridge reads the field by name.
 */
public final class JSObject {
    private int internal;

    // Only the bridge makes wrappers.
    private JSObject() {
    }

    /** The named property of the script object. */
    public native Object getMember(String name);

    /** The element at an index. */
    public native Object getSlot(int index);

    public native void setMember(String name, Object value);

    public native void setSlot(int index, Object value);

    public native void removeMember(String name);

    /** Calls the script object's method with the arguments (null: none). */
    public native Object call(String methodName, Object[] args);

    /** Runs script text with the script object as its scope. */
    public native Object eval(String s);

    /** The script object's string form. */
    public native String toString();

    /** Lets the bridge forget the pair, so the script object may go. */
    protected native void finalize() throws Throwable;
}
