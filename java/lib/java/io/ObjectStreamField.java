package java.io;

/** One serializable field: its name, type letter, index among its class's
 * fields (-1 when the local class lacks it) and, for references, its
 * signature. */
public class ObjectStreamField {
    String name;
    char type;
    int index;
    String signature;

    ObjectStreamField(String name, char type, int index, String signature) {
        this.name = name;
        this.type = type;
        this.index = index;
        this.signature = signature;
    }

    public String getName() {
        return name;
    }

    public char getTypeCode() {
        return type;
    }

    public String getTypeString() {
        return signature;
    }

    boolean isPrimitive() {
        return type != 'L' && type != '[';
    }
}
