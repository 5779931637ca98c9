package it;

/** Its package-private method is not overridden from another package. */
public class Near {
    int v;
    public Near(int v) { this.v = v; }
    int peek() { return v; }
    protected int look() { return peek(); }
}
