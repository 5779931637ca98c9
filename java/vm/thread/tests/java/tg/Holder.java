package tg;

/* References of every kind an instance scan follows, and values of every
 * kind a field dump prints. */
public class Holder {
    Object ref;
    int[] ints;
    Holder next;
    byte b;
    char c;
    short s;
    int i;
    long j;
    float f;
    double d;
    boolean z;
}
