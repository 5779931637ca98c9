// Writes to standard output and standard error by turns.
public class Streams {
    public static void main(String[] args) {
        System.out.println("out one");
        System.err.println("err one");
        System.out.print("out two, no line end");
        System.err.println("err two");
    }
}
