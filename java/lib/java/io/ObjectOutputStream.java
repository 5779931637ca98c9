package java.io;

/**
 * Writes objects in the standard stream form: the magic and version, then
 * tagged items (null, back references to earlier objects and class
 * descriptions, strings, arrays, objects with their class descriptions
 * and the data of each serializable class from the top down).  A class
 * with its own private writeObject gets this stream in block-data mode:
 * its primitive writes go out as data blocks, ended by an end-of-block
 * tag.
 */
public class ObjectOutputStream extends OutputStream implements DataOutput {
    static final short MAGIC = (short) 0xACED;
    static final short VERSION = 5;
    static final byte TC_NULL = 0x70;
    static final byte TC_REFERENCE = 0x71;
    static final byte TC_CLASSDESC = 0x72;
    static final byte TC_OBJECT = 0x73;
    static final byte TC_STRING = 0x74;
    static final byte TC_ARRAY = 0x75;
    static final byte TC_BLOCKDATA = 0x77;
    static final byte TC_ENDBLOCKDATA = 0x78;
    static final byte TC_BLOCKDATALONG = 0x7A;
    static final int BASE_HANDLE = 0x7E0000;

    private final DataOutputStream out;
    private final ByteArrayOutputStream blockBytes = new ByteArrayOutputStream();
    private final DataOutputStream block = new DataOutputStream(blockBytes);
    private boolean blockMode;
    // The objects written so far by handle, chained by identity hash:
    // chainHeads[hash & mask] is 1 + the last handle of that chain (0 none),
    // chainNext[h] 1 + the handle before it.
    private Object[] handles = new Object[16];
    private int[] chainNext = new int[16];
    private int[] chainHeads = new int[16];
    private int handleCount;
    // The object and class whose writeObject runs, for defaultWriteObject.
    private Object current;
    private ObjectStreamClass currentClass;

    public ObjectOutputStream(OutputStream target) throws IOException {
        out = new DataOutputStream(target);
        out.writeShort(MAGIC);
        out.writeShort(VERSION);
    }

    public final void writeObject(Object o) throws IOException {
        boolean wasBlock = blockMode;
        drain();
        blockMode = false;
        try {
            writeItem(o);
        } finally {
            blockMode = wasBlock;
        }
    }

    /** Writes the serializable fields of the object whose writeObject runs. */
    public final void defaultWriteObject() throws IOException {
        if (current == null) {
            throw new NotActiveException();
        }
        boolean wasBlock = blockMode;
        drain();
        blockMode = false;
        try {
            outputClassFields(current, currentClass.forClass, currentClass.sequence());
        } finally {
            blockMode = wasBlock;
        }
    }

    public void flush() throws IOException {
        drain();
        out.flush();
    }

    public void close() throws IOException {
        flush();
        out.close();
    }

    private DataOutputStream data() {
        return blockMode ? block : out;
    }

    public void write(int b) throws IOException {
        data().write(b);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        data().write(b, off, len);
    }

    public void writeBoolean(boolean v) throws IOException {
        data().writeBoolean(v);
    }

    public void writeByte(int v) throws IOException {
        data().writeByte(v);
    }

    public void writeShort(int v) throws IOException {
        data().writeShort(v);
    }

    public void writeChar(int v) throws IOException {
        data().writeChar(v);
    }

    public void writeInt(int v) throws IOException {
        data().writeInt(v);
    }

    public void writeLong(long v) throws IOException {
        data().writeLong(v);
    }

    public void writeFloat(float v) throws IOException {
        data().writeFloat(v);
    }

    public void writeDouble(double v) throws IOException {
        data().writeDouble(v);
    }

    public void writeBytes(String s) throws IOException {
        data().writeBytes(s);
    }

    public void writeChars(String s) throws IOException {
        data().writeChars(s);
    }

    public void writeUTF(String s) throws IOException {
        data().writeUTF(s);
    }

    /** Writes the bytes gathered in block-data mode as data blocks. */
    private void drain() throws IOException {
        int n = blockBytes.size();
        if (n == 0) {
            return;
        }
        if (n <= 255) {
            out.writeByte(TC_BLOCKDATA);
            out.writeByte(n);
        } else {
            out.writeByte(TC_BLOCKDATALONG);
            out.writeInt(n);
        }
        blockBytes.writeTo(out);
        blockBytes.reset();
    }

    private int chainOf(Object o) {
        return System.identityHashCode(o) & (chainHeads.length - 1);
    }

    private int handleOf(Object o) {
        for (int h = chainHeads[chainOf(o)] - 1; h >= 0; h = chainNext[h] - 1) {
            if (handles[h] == o) {
                return h;
            }
        }
        return -1;
    }

    private void assign(Object o) {
        if (handleCount == handles.length) {
            Object[] more = new Object[handleCount * 2];
            System.arraycopy(handles, 0, more, 0, handleCount);
            handles = more;
            chainHeads = new int[more.length];
            chainNext = new int[more.length];
            int count = handleCount;
            handleCount = 0;
            for (int h = 0; h < count; h++) {
                chain(handles[h]);
            }
        }
        chain(o);
    }

    private void chain(Object o) {
        int c = chainOf(o);
        handles[handleCount] = o;
        chainNext[handleCount] = chainHeads[c];
        chainHeads[c] = ++handleCount;
    }

    private boolean wroteBefore(Object o) throws IOException {
        int h = handleOf(o);
        if (h < 0) {
            return false;
        }
        out.writeByte(TC_REFERENCE);
        out.writeInt(BASE_HANDLE + h);
        return true;
    }

    private void writeItem(Object o) throws IOException {
        if (o == null) {
            out.writeByte(TC_NULL);
        } else if (wroteBefore(o)) {
            return;
        } else if (o instanceof String) {
            out.writeByte(TC_STRING);
            assign(o);
            out.writeUTF((String) o);
        } else if (o.getClass().isArray()) {
            writeArray(o);
        } else {
            writeOrdinary(o);
        }
    }

    private ObjectStreamClass describe(Class c) throws NotSerializableException {
        ObjectStreamClass d = ObjectStreamClass.lookup(c);
        if (d == null) {
            throw new NotSerializableException(c.getName());
        }
        return d;
    }

    private void writeClassDescription(ObjectStreamClass d) throws IOException {
        if (d == null) {
            out.writeByte(TC_NULL);
            return;
        }
        if (wroteBefore(d)) {
            return;
        }
        out.writeByte(TC_CLASSDESC);
        out.writeUTF(d.name);
        out.writeLong(d.suid);
        assign(d);
        out.writeByte(d.flags());
        out.writeShort(d.fields.length);
        for (int i = 0; i < d.fields.length; i++) {
            ObjectStreamField f = d.fields[i];
            out.writeByte(f.type);
            out.writeUTF(f.name);
            if (!f.isPrimitive()) {
                writeItem(f.signature);
            }
        }
        out.writeByte(TC_ENDBLOCKDATA);
        writeClassDescription(d.superclass);
    }

    private void writeArray(Object o) throws IOException {
        Class c = o.getClass();
        out.writeByte(TC_ARRAY);
        writeClassDescription(ObjectStreamClass.lookup(c));
        assign(o);
        switch (c.getName().charAt(1)) {
        case 'B': {
            byte[] a = (byte[]) o;
            out.writeInt(a.length);
            out.write(a, 0, a.length);
            break;
        }
        case 'C': {
            char[] a = (char[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeChar(a[i]);
            }
            break;
        }
        case 'D': {
            double[] a = (double[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeDouble(a[i]);
            }
            break;
        }
        case 'F': {
            float[] a = (float[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeFloat(a[i]);
            }
            break;
        }
        case 'I': {
            int[] a = (int[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeInt(a[i]);
            }
            break;
        }
        case 'J': {
            long[] a = (long[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeLong(a[i]);
            }
            break;
        }
        case 'S': {
            short[] a = (short[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeShort(a[i]);
            }
            break;
        }
        case 'Z': {
            boolean[] a = (boolean[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                out.writeBoolean(a[i]);
            }
            break;
        }
        default: {
            Object[] a = (Object[]) o;
            out.writeInt(a.length);
            for (int i = 0; i < a.length; i++) {
                writeItem(a[i]);
            }
        }
        }
    }

    private void writeOrdinary(Object o) throws IOException {
        ObjectStreamClass d = describe(o.getClass());
        out.writeByte(TC_OBJECT);
        writeClassDescription(d);
        assign(o);
        writeClassData(o, d);
    }

    /** The data of each serializable class, the topmost first. */
    private void writeClassData(Object o, ObjectStreamClass d) throws IOException {
        if (d == null) {
            return;
        }
        writeClassData(o, d.superclass);
        if (!d.writeMethod) {
            outputClassFields(o, d.forClass, d.sequence());
            return;
        }
        Object outerObject = current;
        ObjectStreamClass outerClass = currentClass;
        current = o;
        currentClass = d;
        blockMode = true;
        try {
            invokeObjectWriter(o, d.forClass);
            drain();
        } finally {
            blockMode = false;
            current = outerObject;
            currentClass = outerClass;
        }
        out.writeByte(TC_ENDBLOCKDATA);
    }

    private native void outputClassFields(Object o, Class c, int[] sequence) throws IOException;

    private native boolean invokeObjectWriter(Object o, Class c) throws IOException;
}
