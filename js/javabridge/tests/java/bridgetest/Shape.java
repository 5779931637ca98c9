package bridgetest;

/* A class that cannot be instantiated. */
public abstract class Shape {
    public Shape() {
    }
}
