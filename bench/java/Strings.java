// String building and searching: a StringBuffer of 2,000 words, then
// indexOf over the text, substring and charAt on what it finds, and the
// text's characters moved about with arraycopy into a new String.
// bench: size 25; test: size 1 prints 717265099
public class Strings {
    static int hash(String s) {
        int h = 0;
        for (int i = 0; i < s.length(); i++)
            h = (h * 31 + s.charAt(i)) & 0x3fffffff;
        return h;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int check = 0;
        for (int r = 0; r < n; r++) {
            StringBuffer buf = new StringBuffer();
            for (int i = 0; i < 2000; i++) {
                buf.append('w');
                buf.append((i * 7 + r) % 101);
                buf.append(' ');
            }
            String text = buf.toString();
            int found = 0;
            for (int k = 0; k < 101; k += 5) {
                String word = "w" + k + " ";
                int at = text.indexOf(word);
                while (at >= 0) {
                    found = (found + at + text.substring(at, at + word.length()).charAt(1)) & 0x3fffffff;
                    at = text.indexOf(word, at + 1);
                }
            }
            char[] chars = text.toCharArray();
            int half = chars.length / 2;
            System.arraycopy(chars, 0, chars, half, chars.length - half);
            System.arraycopy(chars, 3, chars, 0, half);
            String moved = new String(chars);
            check = (check * 5 + found + hash(moved) + moved.lastIndexOf('w') + text.length()) & 0x3fffffff;
        }
        System.out.println(check);
    }
}
