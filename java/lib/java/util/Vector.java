package java.util;

/**
 * A growable array of objects.  The array doubles as it fills (or grows by
 * capacityIncrement when that is set).
 */
public class Vector implements Cloneable, java.io.Serializable {
    protected Object[] elementData;
    protected int elementCount;
    protected int capacityIncrement;

    public Vector(int initialCapacity, int capacityIncrement) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException("Illegal Capacity: ".concat(String.valueOf(initialCapacity)));
        }
        elementData = new Object[initialCapacity];
        this.capacityIncrement = capacityIncrement;
    }

    public Vector(int initialCapacity) {
        this(initialCapacity, 0);
    }

    public Vector() {
        this(10);
    }

    public final synchronized int size() {
        return elementCount;
    }

    public final synchronized boolean isEmpty() {
        return elementCount == 0;
    }

    public final synchronized int capacity() {
        return elementData.length;
    }

    public final synchronized void ensureCapacity(int minimum) {
        if (minimum > elementData.length) {
            int grown = capacityIncrement > 0 ? elementData.length + capacityIncrement : elementData.length * 2;
            Object[] more = new Object[grown > minimum ? grown : minimum];
            System.arraycopy(elementData, 0, more, 0, elementCount);
            elementData = more;
        }
    }

    /** Shrinks the array to the elements it holds. */
    public final synchronized void trimToSize() {
        if (elementCount < elementData.length) {
            Object[] fitted = new Object[elementCount];
            System.arraycopy(elementData, 0, fitted, 0, elementCount);
            elementData = fitted;
        }
    }

    public final synchronized void setSize(int size) {
        ensureCapacity(size);
        for (int i = size; i < elementCount; i++) {
            elementData[i] = null;
        }
        elementCount = size;
    }

    private void check(int index, int limit) {
        if (index < 0 || index >= limit) {
            throw new ArrayIndexOutOfBoundsException(index);
        }
    }

    public final synchronized Object elementAt(int index) {
        check(index, elementCount);
        return elementData[index];
    }

    public final synchronized Object firstElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[0];
    }

    public final synchronized Object lastElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[elementCount - 1];
    }

    public final synchronized void setElementAt(Object o, int index) {
        check(index, elementCount);
        elementData[index] = o;
    }

    public final synchronized void addElement(Object o) {
        ensureCapacity(elementCount + 1);
        elementData[elementCount++] = o;
    }

    public final synchronized void insertElementAt(Object o, int index) {
        check(index, elementCount + 1);
        ensureCapacity(elementCount + 1);
        System.arraycopy(elementData, index, elementData, index + 1, elementCount - index);
        elementData[index] = o;
        elementCount++;
    }

    public final synchronized void removeElementAt(int index) {
        check(index, elementCount);
        System.arraycopy(elementData, index + 1, elementData, index, elementCount - index - 1);
        elementData[--elementCount] = null;
    }

    public final synchronized boolean removeElement(Object o) {
        int i = indexOf(o);
        if (i < 0) {
            return false;
        }
        removeElementAt(i);
        return true;
    }

    public final synchronized void removeAllElements() {
        for (int i = 0; i < elementCount; i++) {
            elementData[i] = null;
        }
        elementCount = 0;
    }

    public final boolean contains(Object o) {
        return indexOf(o, 0) >= 0;
    }

    public final int indexOf(Object o) {
        return indexOf(o, 0);
    }

    public final synchronized int indexOf(Object o, int from) {
        for (int i = from; i < elementCount; i++) {
            if (o == null ? elementData[i] == null : o.equals(elementData[i])) {
                return i;
            }
        }
        return -1;
    }

    public final int lastIndexOf(Object o) {
        return lastIndexOf(o, elementCount - 1);
    }

    /** The last index at or before from holding an element equal to o, or -1. */
    public final synchronized int lastIndexOf(Object o, int from) {
        if (from >= elementCount) {
            throw new ArrayIndexOutOfBoundsException(from);
        }
        for (int i = from; i >= 0; i--) {
            if (o == null ? elementData[i] == null : o.equals(elementData[i])) {
                return i;
            }
        }
        return -1;
    }

    public final synchronized void copyInto(Object[] array) {
        System.arraycopy(elementData, 0, array, 0, elementCount);
    }

    public final synchronized Enumeration elements() {
        final Object[] data = elementData;
        final int count = elementCount;
        return new Enumeration() {
            private int at = 0;

            public boolean hasMoreElements() {
                return at < count;
            }

            public Object nextElement() {
                if (at >= count) {
                    throw new NoSuchElementException("Vector Enumeration");
                }
                return data[at++];
            }
        };
    }

    /** A copy of the same class holding the same elements (not copies of them). */
    public synchronized Object clone() {
        try {
            Vector copy = (Vector) super.clone();
            copy.elementData = new Object[elementData.length];
            System.arraycopy(elementData, 0, copy.elementData, 0, elementCount);
            return copy;
        } catch (CloneNotSupportedException e) {
            throw new InternalError();
        }
    }

    public final synchronized String toString() {
        StringBuffer b = new StringBuffer("[");
        for (int i = 0; i < elementCount; i++) {
            if (i > 0) {
                b.append(", ");
            }
            b.append(elementData[i]);
        }
        return b.append(']').toString();
    }
}
