// main ends with an exception nobody catches.
public class Boom {
    public static void main(String[] args) {
        throw new IllegalArgumentException("boom");
    }
}
