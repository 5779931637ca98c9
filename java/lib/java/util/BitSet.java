package java.util;

/**
 * A set of small non-negative integers as a row of bits in 64-bit words,
 * grown as higher bits are set.  Bits beyond the words are clear.
 */
public final class BitSet implements Cloneable, java.io.Serializable {
    private long[] bits;

    public BitSet() {
        this(64);
    }

    /** Room for bits 0 to count - 1 at first. */
    public BitSet(int count) {
        if (count < 0) {
            throw new NegativeArraySizeException(Integer.toString(count));
        }
        bits = new long[(count + 63) >> 6];
    }

    private static int wordOf(int bit) {
        if (bit < 0) {
            throw new IndexOutOfBoundsException(Integer.toString(bit));
        }
        return bit >> 6;
    }

    private void grow(int words) {
        if (words > bits.length) {
            long[] more = new long[Math.max(words, bits.length * 2)];
            System.arraycopy(bits, 0, more, 0, bits.length);
            bits = more;
        }
    }

    public boolean get(int bit) {
        int w = wordOf(bit);
        return w < bits.length && (bits[w] & 1L << (bit & 63)) != 0;
    }

    public void set(int bit) {
        int w = wordOf(bit);
        grow(w + 1);
        bits[w] |= 1L << (bit & 63);
    }

    public void clear(int bit) {
        int w = wordOf(bit);
        if (w < bits.length) {
            bits[w] &= ~(1L << (bit & 63));
        }
    }

    /** Keeps the bits that set also has. */
    public void and(BitSet set) {
        for (int i = 0; i < bits.length; i++) {
            bits[i] &= i < set.bits.length ? set.bits[i] : 0;
        }
    }

    public void or(BitSet set) {
        grow(set.bits.length);
        for (int i = 0; i < set.bits.length; i++) {
            bits[i] |= set.bits[i];
        }
    }

    public void xor(BitSet set) {
        grow(set.bits.length);
        for (int i = 0; i < set.bits.length; i++) {
            bits[i] ^= set.bits[i];
        }
    }

    /** The bits of room: a multiple of 64. */
    public int size() {
        return bits.length << 6;
    }

    /** Mixes the words, each weighted by its place, from 1234. */
    public int hashCode() {
        long h = 1234;
        for (int i = bits.length; --i >= 0;) {
            h ^= bits[i] * (i + 1);
        }
        return (int) ((h >> 32) ^ h);
    }

    /** The same bits set, whatever the room. */
    public boolean equals(Object other) {
        if (!(other instanceof BitSet)) {
            return false;
        }
        long[] a = bits;
        long[] b = ((BitSet) other).bits;
        for (int i = Math.max(a.length, b.length); --i >= 0;) {
            if ((i < a.length ? a[i] : 0) != (i < b.length ? b[i] : 0)) {
                return false;
            }
        }
        return true;
    }

    public Object clone() {
        BitSet copy = new BitSet(0);
        copy.bits = new long[bits.length];
        System.arraycopy(bits, 0, copy.bits, 0, bits.length);
        return copy;
    }

    /** The set bits as "{1, 5, 64}". */
    public String toString() {
        StringBuffer b = new StringBuffer("{");
        for (int i = 0; i < bits.length << 6; i++) {
            if (get(i)) {
                if (b.length() > 1) {
                    b.append(", ");
                }
                b.append(i);
            }
        }
        return b.append('}').toString();
    }
}
