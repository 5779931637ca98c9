package lk;

/** Instance fields of every width, and statics that take no room. */
public class Fields {
    int a;
    long b;
    int c;
    double d;
    byte e;
    Object f;
    static long s = 7L;
    static int t = 5;
}
