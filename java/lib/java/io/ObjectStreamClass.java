package java.io;

import java.util.Hashtable;

/**
 * What the object streams know of a serializable class: its name, its
 * serialVersionUID (0 when the class declares none), whether it writes
 * itself, and its serializable fields in stream order (primitives first,
 * each group by name).  A description read from a stream keeps the
 * stream's fields, each with the index of the local field of that name.
 */
public class ObjectStreamClass {
    static final byte SC_WRITE_METHOD = 0x01;
    static final byte SC_SERIALIZABLE = 0x02;

    private static Hashtable known = new Hashtable();

    Class forClass;
    String name;
    long suid;
    boolean writeMethod;
    ObjectStreamField[] fields;
    ObjectStreamClass superclass;

    ObjectStreamClass() {
    }

    /** The description of a serializable class, or null. */
    public static ObjectStreamClass lookup(Class c) {
        if (c == null || !Serializable.class.isAssignableFrom(c)) {
            return null;
        }
        synchronized (known) {
            ObjectStreamClass d = (ObjectStreamClass) known.get(c);
            if (d == null) {
                d = new ObjectStreamClass();
                d.forClass = c;
                d.name = c.getName();
                d.suid = getSerialVersionUID(c);
                d.writeMethod = hasWriteObject(c);
                d.fields = c.isArray() ? new ObjectStreamField[0] : sorted(d.getFields0(c));
                d.superclass = c.isArray() ? null : lookup(c.getSuperclass());
                known.put(c, d);
            }
            return d;
        }
    }

    public String getName() {
        return name;
    }

    public long getSerialVersionUID() {
        return suid;
    }

    public Class forClass() {
        return forClass;
    }

    byte flags() {
        return (byte) (SC_SERIALIZABLE | (writeMethod ? SC_WRITE_METHOD : 0));
    }

    /** The field sequence the field natives take. */
    int[] sequence() {
        int[] pairs = new int[fields.length * 2];
        for (int i = 0; i < fields.length; i++) {
            pairs[2 * i] = fields[i].type;
            pairs[2 * i + 1] = fields[i].index;
        }
        return pairs;
    }

    /** Gives each field of a description read from a stream the index of
     * the local field of that name (-1 for none). */
    void matchLocal(ObjectStreamClass local) {
        for (int i = 0; i < fields.length; i++) {
            fields[i].index = -1;
            for (int j = 0; local != null && j < local.fields.length; j++) {
                if (local.fields[j].name.equals(fields[i].name)) {
                    fields[i].index = local.fields[j].index;
                }
            }
        }
    }

    private static boolean before(ObjectStreamField a, ObjectStreamField b) {
        if (a.isPrimitive() != b.isPrimitive()) {
            return a.isPrimitive();
        }
        int n = Math.min(a.name.length(), b.name.length());
        for (int i = 0; i < n; i++) {
            if (a.name.charAt(i) != b.name.charAt(i)) {
                return a.name.charAt(i) < b.name.charAt(i);
            }
        }
        return a.name.length() < b.name.length();
    }

    private static ObjectStreamField[] sorted(ObjectStreamField[] f) {
        for (int i = 1; i < f.length; i++) {
            ObjectStreamField x = f[i];
            int j = i;
            for (; j > 0 && before(x, f[j - 1]); j--) {
                f[j] = f[j - 1];
            }
            f[j] = x;
        }
        return f;
    }

    static native int getClassAccess(Class c);

    static native String[] getMethodSignatures(Class c);

    static native int getMethodAccess(Class c, String nameAndSignature);

    static native String[] getFieldSignatures(Class c);

    static native int getFieldAccess(Class c, String nameAndSignature);

    private native ObjectStreamField[] getFields0(Class c);

    static native long getSerialVersionUID(Class c);

    static native boolean hasWriteObject(Class c);
}
