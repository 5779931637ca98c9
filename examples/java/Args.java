// Prints its arguments and the property "greeting" (set it with
// -Dgreeting=TEXT): tools/corvane java -classpath examples/java -Dgreeting=hi Args one two
public class Args {
    public static void main(String[] args) {
        String greeting = System.getProperty("greeting", "hello");
        System.out.println(greeting.concat(", ").concat(Integer.toString(args.length)).concat(" arguments"));
        for (int i = 0; i < args.length; i++) System.out.println("  ".concat(args[i]));
    }
}
