package it.other;

/** A class of another package whose package-private method hides none. */
public class Far extends it.Near {
    public Far(int v) { super(v); }
    int peek() { return -1; }
    public int reach() { return look(); }
}
