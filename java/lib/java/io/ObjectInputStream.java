package java.io;

/**
 * Reads what ObjectOutputStream writes: the standard stream form.  Objects
 * are made without running their own constructors (only the public
 * no-argument constructor of the first class above them that is not
 * serializable runs), their fields filled in the stream's order; a class
 * description whose serialVersionUID differs from the local class's is
 * refused.  Every fault of the bytes is an IOException (mostly
 * StreamCorruptedException), never a wrong object.
 */
public class ObjectInputStream extends InputStream implements DataInput {
    private final DataInputStream in;
    // Reads primitives through read(), which knows the block-data mode.
    private final DataInputStream view = new DataInputStream(this);
    private boolean blockMode;
    private int blockLeft;
    private boolean blockEnded;
    private int peeked = -1;
    private Object[] handles = new Object[16];
    private int handleCount;
    // The object and stream class whose readObject runs, for defaultReadObject.
    private Object current;
    private ObjectStreamClass currentClass;

    public ObjectInputStream(InputStream source) throws IOException {
        in = new DataInputStream(source);
        if (in.readShort() != ObjectOutputStream.MAGIC || in.readShort() != ObjectOutputStream.VERSION) {
            throw new StreamCorruptedException("not an object stream");
        }
    }

    public final Object readObject() throws IOException, ClassNotFoundException {
        boolean wasBlock = blockMode;
        if (blockMode && (blockLeft > 0 || blockEnded)) {
            throw new StreamCorruptedException("data where an object was expected");
        }
        blockMode = false;
        try {
            return readItem(nextTag());
        } finally {
            blockMode = wasBlock;
        }
    }

    /** Reads the serializable fields of the object whose readObject runs. */
    public final void defaultReadObject() throws IOException, ClassNotFoundException {
        if (current == null) {
            throw new NotActiveException();
        }
        boolean wasBlock = blockMode;
        blockMode = false;
        try {
            inputClassFields(current, currentClass.forClass, currentClass.sequence());
        } finally {
            blockMode = wasBlock;
        }
    }

    public int read() throws IOException {
        if (!blockMode) {
            return in.read();
        }
        while (blockLeft == 0) {
            if (blockEnded || peeked >= 0) {
                return -1;
            }
            int tag = in.readUnsignedByte();
            if (tag == ObjectOutputStream.TC_BLOCKDATA) {
                blockLeft = in.readUnsignedByte();
            } else if (tag == ObjectOutputStream.TC_BLOCKDATALONG) {
                blockLeft = in.readInt();
                if (blockLeft < 0) {
                    throw new StreamCorruptedException("negative block length");
                }
            } else if (tag == ObjectOutputStream.TC_ENDBLOCKDATA) {
                blockEnded = true;
            } else {
                peeked = tag;
            }
        }
        blockLeft--;
        return in.read();
    }

    public int available() throws IOException {
        return blockMode ? blockLeft : in.available();
    }

    public void close() throws IOException {
        in.close();
    }

    public void readFully(byte[] b) throws IOException {
        view.readFully(b);
    }

    public void readFully(byte[] b, int off, int len) throws IOException {
        view.readFully(b, off, len);
    }

    public int skipBytes(int n) throws IOException {
        return view.skipBytes(n);
    }

    public boolean readBoolean() throws IOException {
        return view.readBoolean();
    }

    public byte readByte() throws IOException {
        return view.readByte();
    }

    public int readUnsignedByte() throws IOException {
        return view.readUnsignedByte();
    }

    public short readShort() throws IOException {
        return view.readShort();
    }

    public int readUnsignedShort() throws IOException {
        return view.readUnsignedShort();
    }

    public char readChar() throws IOException {
        return view.readChar();
    }

    public int readInt() throws IOException {
        return view.readInt();
    }

    public long readLong() throws IOException {
        return view.readLong();
    }

    public float readFloat() throws IOException {
        return view.readFloat();
    }

    public double readDouble() throws IOException {
        return view.readDouble();
    }

    public String readLine() throws IOException {
        return view.readLine();
    }

    public String readUTF() throws IOException {
        return view.readUTF();
    }

    private int nextTag() throws IOException {
        if (peeked >= 0) {
            int tag = peeked;
            peeked = -1;
            return tag;
        }
        return in.readUnsignedByte();
    }

    private void assign(Object o) {
        if (handleCount == handles.length) {
            Object[] more = new Object[handleCount * 2];
            System.arraycopy(handles, 0, more, 0, handleCount);
            handles = more;
        }
        handles[handleCount++] = o;
    }

    private Object earlier() throws IOException {
        int h = in.readInt() - ObjectOutputStream.BASE_HANDLE;
        if (h < 0 || h >= handleCount) {
            throw new StreamCorruptedException("reference to no earlier object");
        }
        return handles[h];
    }

    private Object readItem(int tag) throws IOException, ClassNotFoundException {
        switch (tag) {
        case ObjectOutputStream.TC_NULL:
            return null;
        case ObjectOutputStream.TC_REFERENCE:
            return earlier();
        case ObjectOutputStream.TC_STRING: {
            String s = in.readUTF();
            assign(s);
            return s;
        }
        case ObjectOutputStream.TC_ARRAY:
            return readArray();
        case ObjectOutputStream.TC_OBJECT:
            return readOrdinary();
        case ObjectOutputStream.TC_CLASSDESC:
            return readClassDescription(tag);
        default:
            throw new StreamCorruptedException("unknown tag ".concat(Integer.toString(tag)));
        }
    }

    private static boolean knownLetter(char c) {
        return "BCDFIJSZL[".indexOf(c) >= 0;
    }

    private ObjectStreamClass readClassDescription(int tag) throws IOException, ClassNotFoundException {
        if (tag == ObjectOutputStream.TC_NULL) {
            return null;
        }
        if (tag == ObjectOutputStream.TC_REFERENCE) {
            Object o = earlier();
            if (!(o instanceof ObjectStreamClass)) {
                throw new StreamCorruptedException("reference to no class description");
            }
            return (ObjectStreamClass) o;
        }
        if (tag != ObjectOutputStream.TC_CLASSDESC) {
            throw new StreamCorruptedException("no class description");
        }
        ObjectStreamClass d = new ObjectStreamClass();
        d.name = in.readUTF();
        d.suid = in.readLong();
        assign(d);
        d.writeMethod = (in.readByte() & ObjectStreamClass.SC_WRITE_METHOD) != 0;
        int count = in.readUnsignedShort();
        d.fields = new ObjectStreamField[count];
        for (int i = 0; i < count; i++) {
            char type = (char) in.readUnsignedByte();
            String name = in.readUTF();
            if (!knownLetter(type)) {
                throw new InvalidClassException(d.name.concat(": unknown field type"));
            }
            String signature = null;
            if (type == 'L' || type == '[') {
                Object s = readItem(nextTag());
                if (!(s instanceof String)) {
                    throw new StreamCorruptedException("field signature is no string");
                }
                signature = (String) s;
            }
            d.fields[i] = new ObjectStreamField(name, type, -1, signature);
        }
        if (nextTag() != ObjectOutputStream.TC_ENDBLOCKDATA) {
            throw new StreamCorruptedException("class annotations are not read");
        }
        d.superclass = readClassDescription(nextTag());
        d.forClass = loadClass0(null, d.name);
        ObjectStreamClass local = ObjectStreamClass.lookup(d.forClass);
        if (local == null) {
            throw new InvalidClassException(d.name.concat(": not serializable"));
        }
        if (local.suid != d.suid) {
            throw new InvalidClassException(d.name.concat(": Local class not compatible"));
        }
        d.matchLocal(local);
        return d;
    }

    private Object readArray() throws IOException, ClassNotFoundException {
        ObjectStreamClass d = readClassDescription(nextTag());
        if (d == null || !d.forClass.isArray()) {
            throw new StreamCorruptedException("array of no array class");
        }
        int length = in.readInt();
        Object o = allocateNewArray(d.forClass, length);
        assign(o);
        switch (d.name.charAt(1)) {
        case 'B':
            in.readFully((byte[]) o);
            break;
        case 'C': {
            char[] a = (char[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readChar();
            }
            break;
        }
        case 'D': {
            double[] a = (double[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readDouble();
            }
            break;
        }
        case 'F': {
            float[] a = (float[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readFloat();
            }
            break;
        }
        case 'I': {
            int[] a = (int[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readInt();
            }
            break;
        }
        case 'J': {
            long[] a = (long[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readLong();
            }
            break;
        }
        case 'S': {
            short[] a = (short[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readShort();
            }
            break;
        }
        case 'Z': {
            boolean[] a = (boolean[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = in.readBoolean();
            }
            break;
        }
        default: {
            Object[] a = (Object[]) o;
            for (int i = 0; i < length; i++) {
                a[i] = readItem(nextTag());
            }
        }
        }
        return o;
    }

    private Object readOrdinary() throws IOException, ClassNotFoundException {
        ObjectStreamClass d = readClassDescription(nextTag());
        if (d == null || d.forClass.isArray()) {
            throw new StreamCorruptedException("object of no ordinary class");
        }
        Class maker = d.forClass;
        while (maker != null && Serializable.class.isAssignableFrom(maker)) {
            maker = maker.getSuperclass();
        }
        Object o = allocateNewObject(d.forClass, maker);
        assign(o);
        readClassData(o, d);
        return o;
    }

    /** The data of each class the stream describes, the topmost first. */
    private void readClassData(Object o, ObjectStreamClass d) throws IOException, ClassNotFoundException {
        if (d == null) {
            return;
        }
        if (!d.forClass.isInstance(o)) {
            throw new InvalidClassException(d.name.concat(": not a class of the object"));
        }
        readClassData(o, d.superclass);
        if (!d.writeMethod) {
            inputClassFields(o, d.forClass, d.sequence());
            return;
        }
        Object outerObject = current;
        ObjectStreamClass outerClass = currentClass;
        current = o;
        currentClass = d;
        blockMode = true;
        try {
            if (!invokeObjectReader(o, d.forClass)) {
                defaultReadObject();
            }
            skipToBlockEnd();
        } finally {
            blockMode = false;
            blockLeft = 0;
            blockEnded = false;
            current = outerObject;
            currentClass = outerClass;
        }
    }

    /** Passes over what a class's readObject left of its data. */
    private void skipToBlockEnd() throws IOException, ClassNotFoundException {
        while (!blockEnded) {
            if (blockLeft > 0 || peeked < 0) {
                read();
            } else {
                readObject();
            }
        }
    }

    private native Class loadClass0(Class c, String name) throws ClassNotFoundException;

    private native void inputClassFields(Object o, Class c, int[] sequence)
        throws InvalidClassException, IOException, ClassNotFoundException;

    private static native Object allocateNewObject(Class c, Class constructorClass);

    private static native Object allocateNewArray(Class c, int length);

    private native boolean invokeObjectReader(Object o, Class c)
        throws InvalidClassException, IOException, ClassNotFoundException;
}
