// main ends with an exception nobody catches.
public class Throws {
    public static void main(String[] args) {
        throw new IllegalArgumentException("no way on");
    }
}
