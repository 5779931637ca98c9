// Prints each argument as the numbers of its characters.
public class Codes {
    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            StringBuffer line = new StringBuffer();
            for (int k = 0; k < args[i].length(); k++) {
                if (k > 0) line.append(' ');
                line.append((int) args[i].charAt(k));
            }
            System.out.println(line.toString());
        }
    }
}
