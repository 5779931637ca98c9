package jn;

public interface Kind {
    int kind();
}
