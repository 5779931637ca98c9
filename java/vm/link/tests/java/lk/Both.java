package lk;

/** Names an interface twice over: the table holds it once. */
public class Both implements I1, I2 {
    public void a() {
    }

    public void b() {
    }

    public void c() {
    }
}
