package lk;

public interface I1 {
    void a();

    void b();
}
