package jr;

public class Base {
    public int where() { return 1; }
    public static int baseOnly() { return 7; }
}
