package jn;

public class FieldsSub extends Fields {
    public int extra;
}
