package pkg;

// A class in a package, named with dots on the command line.
public class Dotted {
    public static void main(String[] args) {
        if (args.length != 2) throw new IllegalArgumentException("two arguments expected");
    }
}
