package it;

/** Static fields of one and two words. */
public class Statics {
    static int count;
    static long total = 0x100000000L;
    static double mean = 0.5;
    static Object last;

    static long accumulate(long v) {
        count++;
        total += v;
        mean = mean * 2;
        last = new Object();
        return total + count + (long) mean;
    }
}
