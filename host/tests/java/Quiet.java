// A program that runs and ends without a word.
public class Quiet {
    public static void main(String[] args) {
    }
}
