package java.lang.reflect;

/** A field, method or constructor of a class. */
public interface Member {
    /** The member set of the public members, inherited ones included. */
    public static final int PUBLIC = 0;
    /** The member set of the members a class declares itself. */
    public static final int DECLARED = 1;

    public Class getDeclaringClass();

    public String getName();

    public int getModifiers();
}
