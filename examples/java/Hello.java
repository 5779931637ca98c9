// The smallest Java program: `tools/corvane java -classpath examples/java Hello`.
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello from Java");
    }
}
