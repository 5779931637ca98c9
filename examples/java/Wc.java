// Counts the lines, words and bytes of its standard input, as wc does:
// printf 'one two\nthree\n' | tools/corvane java -classpath examples/java Wc
public class Wc {
    public static void main(String[] args) throws java.io.IOException {
        int lines = 0, words = 0, bytes = 0;
        boolean inWord = false;
        for (int b; (b = System.in.read()) != -1; bytes++) {
            if (b == '\n') lines++;
            boolean space = b == ' ' || b == '\t' || b == '\n' || b == '\r';
            if (!space && !inWord) words++;
            inWord = !space;
        }
        System.out.println(Integer.toString(lines).concat(" ").concat(Integer.toString(words)).concat(" ")
                           .concat(Integer.toString(bytes)));
    }
}
