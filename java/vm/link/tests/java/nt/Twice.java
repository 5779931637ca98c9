package nt;

/** Overloads a native, which a static table cannot tell apart. */
public class Twice {
    public native int run(int a);
    public native int run(long a);
    public synchronized native int locked();
}
