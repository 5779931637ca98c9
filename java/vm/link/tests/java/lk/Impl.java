package lk;

public class Impl implements I2, WithInit {
    public void a() {
    }

    public void b() {
    }

    public void c() {
    }

    public void run() {
    }
}
