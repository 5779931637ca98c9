package jr;

public abstract class Shape {
    public abstract int sides();
}
