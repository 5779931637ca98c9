// Prints each argument on a line of its own, in brackets.
public class Echo {
    public static void main(String[] args) {
        System.out.println(Integer.toString(args.length).concat(" arguments"));
        for (int i = 0; i < args.length; i++) System.out.println("[".concat(args[i]).concat("]"));
    }
}
