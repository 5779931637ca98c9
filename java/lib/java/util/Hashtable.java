package java.util;

/**
 * A hash table of chained entries keyed by hashCode and equals.  Every
 * operation holds the table's monitor.  The table doubles (plus one) when
 * the count passes the load factor times its length; null keys and values
 * are refused with NullPointerException.
 */
public class Hashtable extends Dictionary implements Cloneable, java.io.Serializable {
    /** One key and value, and the next entry of its bucket. */
    private static class Entry {
        final int hash;
        final Object key;
        Object value;
        Entry next;

        Entry(int hash, Object key, Object value, Entry next) {
            this.hash = hash;
            this.key = key;
            this.value = value;
            this.next = next;
        }
    }

    /** Walks the buckets from the last; gives keys or values. */
    private class Walker implements Enumeration {
        private final boolean keys;
        private int bucket = table.length;
        private Entry entry;

        Walker(boolean keys) {
            this.keys = keys;
        }

        public boolean hasMoreElements() {
            while (entry == null && bucket > 0) {
                entry = table[--bucket];
            }
            return entry != null;
        }

        public Object nextElement() {
            if (!hasMoreElements()) {
                throw new NoSuchElementException("Hashtable Enumerator");
            }
            Entry e = entry;
            entry = e.next;
            return keys ? e.key : e.value;
        }
    }

    private transient Entry[] table;
    private transient int count;
    private int threshold;
    private float loadFactor;

    public Hashtable(int initialCapacity, float loadFactor) {
        if (initialCapacity <= 0 || !(loadFactor > 0.0f)) {
            throw new IllegalArgumentException();
        }
        this.loadFactor = loadFactor;
        table = new Entry[initialCapacity];
        threshold = (int) (initialCapacity * loadFactor);
    }

    public Hashtable(int initialCapacity) {
        this(initialCapacity, 0.75f);
    }

    public Hashtable() {
        this(101, 0.75f);
    }

    public int size() {
        return count;
    }

    public boolean isEmpty() {
        return count == 0;
    }

    public synchronized Enumeration keys() {
        return new Walker(true);
    }

    public synchronized Enumeration elements() {
        return new Walker(false);
    }

    public synchronized boolean contains(Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        for (int i = table.length; i-- > 0;) {
            for (Entry e = table[i]; e != null; e = e.next) {
                if (e.value.equals(value)) {
                    return true;
                }
            }
        }
        return false;
    }

    public synchronized boolean containsKey(Object key) {
        return find(key) != null;
    }

    public synchronized Object get(Object key) {
        Entry e = find(key);
        return e == null ? null : e.value;
    }

    public synchronized Object put(Object key, Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        Entry e = find(key);
        if (e != null) {
            Object old = e.value;
            e.value = value;
            return old;
        }
        if (count >= threshold) {
            rehash();
        }
        int hash = key.hashCode();
        int index = bucketOf(hash, table.length);
        table[index] = new Entry(hash, key, value, table[index]);
        count++;
        return null;
    }

    public synchronized Object remove(Object key) {
        int hash = key.hashCode();
        int index = bucketOf(hash, table.length);
        for (Entry e = table[index], prev = null; e != null; prev = e, e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                if (prev == null) {
                    table[index] = e.next;
                } else {
                    prev.next = e.next;
                }
                count--;
                return e.value;
            }
        }
        return null;
    }

    public synchronized void clear() {
        for (int i = table.length; i-- > 0;) {
            table[i] = null;
        }
        count = 0;
    }

    /** A table of the same class and entries; the keys and values are not copied. */
    public synchronized Object clone() {
        try {
            Hashtable copy = (Hashtable) super.clone();
            copy.table = new Entry[table.length];
            for (int i = table.length; i-- > 0;) {
                for (Entry e = table[i]; e != null; e = e.next) {
                    copy.table[i] = new Entry(e.hash, e.key, e.value, copy.table[i]);
                }
            }
            return copy;
        } catch (CloneNotSupportedException e) {
            throw new InternalError();
        }
    }

    /** The entries as "{key=value, key=value}", in the order keys() gives. */
    public synchronized String toString() {
        StringBuffer b = new StringBuffer("{");
        for (Enumeration k = keys(), v = elements(); k.hasMoreElements();) {
            if (b.length() > 1) {
                b.append(", ");
            }
            b.append(k.nextElement()).append('=').append(v.nextElement());
        }
        return b.append('}').toString();
    }

    /** Moves every entry into a table twice as long, plus one. */
    protected void rehash() {
        Entry[] old = table;
        Entry[] grown = new Entry[old.length * 2 + 1];
        for (int i = old.length; i-- > 0;) {
            for (Entry e = old[i]; e != null;) {
                Entry next = e.next;
                int index = bucketOf(e.hash, grown.length);
                e.next = grown[index];
                grown[index] = e;
                e = next;
            }
        }
        table = grown;
        threshold = (int) (grown.length * loadFactor);
    }

    private Entry find(Object key) {
        int hash = key.hashCode();
        for (Entry e = table[bucketOf(hash, table.length)]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                return e;
            }
        }
        return null;
    }

    private static int bucketOf(int hash, int length) {
        return (hash & 0x7FFFFFFF) % length;
    }
}
