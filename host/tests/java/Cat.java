// Copies standard input to standard output, then says how many bytes.
public class Cat {
    public static void main(String[] args) throws java.io.IOException {
        int count = 0;
        for (int b; (b = System.in.read()) != -1; count++) System.out.write(b);
        System.out.flush();
        System.err.println(Integer.toString(count).concat(" bytes"));
    }
}
