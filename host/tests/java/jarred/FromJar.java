package jarred;

// A class found only in jarred.jar.
public class FromJar {
    public static void main(String[] args) {
        if (args.length != 0) throw new IllegalArgumentException(args[0]);
    }
}
