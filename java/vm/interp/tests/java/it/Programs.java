package it;

/** Small whole programs at real sizes. */
public class Programs {
    /** The primes below n, by the sieve. */
    static int primes(int n) {
        boolean[] composite = new boolean[n];
        int count = 0;
        for (int i = 2; i < n; i++) {
            if (composite[i]) continue;
            count++;
            for (long j = (long) i * i; j < n; j += i) composite[(int) j] = true;
        }
        return count;
    }

    /** Sorts n pseudo-random ints and answers whether they came out in order. */
    static int sorted(int n) {
        int[] a = new int[n];
        int seed = 12345;
        for (int i = 0; i < n; i++) {
            seed = seed * 1103515245 + 12345;
            a[i] = seed;
        }
        sort(a, 0, n - 1);
        for (int i = 1; i < n; i++) if (a[i - 1] > a[i]) return i;
        return -1;
    }

    static void sort(int[] a, int low, int high) {
        while (low < high) {
            int pivot = a[(low + high) >>> 1], i = low, j = high;
            while (i <= j) {
                while (a[i] < pivot) i++;
                while (a[j] > pivot) j--;
                if (i <= j) {
                    int t = a[i];
                    a[i++] = a[j];
                    a[j--] = t;
                }
            }
            if (j - low < high - i) {
                sort(a, low, j);
                low = i;
            } else {
                sort(a, i, high);
                high = j;
            }
        }
    }

    /** A linked list of n objects walked back. */
    static int list(int n) {
        Node head = null;
        for (int i = 0; i < n; i++) head = new Node(i, head);
        int sum = 0;
        for (Node p = head; p != null; p = p.next) sum += p.value & 0xFF;
        return sum;
    }
}

class Node {
    int value;
    Node next;
    Node(int value, Node next) { this.value = value; this.next = next; }
}
