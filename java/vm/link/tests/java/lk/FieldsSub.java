package lk;

public class FieldsSub extends Fields {
    int g;
    long h;
}
