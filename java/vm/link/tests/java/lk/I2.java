package lk;

public interface I2 extends I1 {
    void c();
}
