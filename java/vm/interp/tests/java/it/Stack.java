package it;

/** The stack shuffles ecj writes for post-increments and discarded results. */
public class Stack {
    int small;
    long big;

    /** dup2, iaload, dup_x2 */
    static int postIncInt(int n) { int[] a = new int[2]; a[1] = n; int old = a[1]++; return old * 1000 + a[1]; }
    /** dup2, laload, dup2_x2 */
    static long postIncLong(long n) { long[] a = new long[2]; a[1] = n; long old = a[1]++; return old * 1000 + a[1]; }
    /** dup, getfield, dup_x1 */
    static int postIncField(int n) { Stack s = new Stack(); s.small = n; int old = s.small++; return old * 1000 + s.small; }
    /** dup, getfield, dup2_x1 */
    static long postIncBigField(long n) { Stack s = new Stack(); s.big = n; long old = s.big++; return old * 1000 + s.big; }
    static long twice(long v) { return v * 2; }
    /** pop2 of a discarded long, pop of a discarded int */
    static int discards(int n) { twice(n); IntMath.add(n, n); return n; }

    /** Garbage well past the heap while a list lives only in Java locals. */
    static int churn(int rounds) {
        Node keep = null;
        for (int i = 0; i < 1000; i++) keep = new Node(i, keep);
        for (int r = 0; r < rounds; r++) {
            int[] junk = new int[10000];
            junk[9999] = r;
        }
        int sum = 0;
        for (Node p = keep; p != null; p = p.next) sum += p.value;
        return sum;
    }
}
