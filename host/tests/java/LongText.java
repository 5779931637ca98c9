// Hands a String of the given length (the letter a, or with "wide" the
// letters a and e-acute in turn) to natives that take a C string: a file
// name, then a line to System.out's stream, then a property's name.
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;

public class LongText {
    public static void main(String[] args) {
        int length = Integer.parseInt(args[0]);
        boolean wide = args.length > 1 && args[1].equals("wide");
        char[] chars = new char[length];
        for (int i = 0; i < length; i++) chars[i] = wide && i % 2 == 1 ? '\u00e9' : 'a';
        String text = new String(chars);
        System.out.println("exists: ".concat(String.valueOf(new File(text).exists())));
        try {
            new FileInputStream(text).close();
            System.out.println("opened");
        } catch (IOException e) {
            System.out.println("not opened: ".concat(e.getClass().getName()));
        }
        System.out.println(System.getProperty(text, "no such property"));
        System.out.println(text);
    }
}
