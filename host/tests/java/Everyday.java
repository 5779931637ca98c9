import java.util.Enumeration;
import java.util.Random;
import java.util.Vector;

// What an everyday program leans on: string concatenation (StringBuffer),
// number parsing, String and Character methods, Vector and Random.
public class Everyday {
    public static void main(String[] args) {
        int sum = 0;
        for (int i = 0; i < args.length; i++) sum += Integer.parseInt(args[i]);
        System.out.println("sum " + sum + " of " + args.length + ", half " + (sum / 2.0) + ", " + true + " " + 'x' + " " + 3000000000L);
        try {
            Integer.parseInt("12x");
        } catch (NumberFormatException e) {
            System.out.println("refused " + e.getMessage());
        }
        System.out.println(Long.parseLong("-9223372036854775808") + " " + Integer.parseInt("-ff", 16));
        String s = "  Hello, World  ".trim();
        System.out.println(s.toUpperCase() + "|" + s.toLowerCase() + "|" + s.indexOf("World") + "|" + s.lastIndexOf('o')
                + "|" + s.replace('l', 'L') + "|" + "abc".compareTo("abd") + "|" + "ABC".equalsIgnoreCase("abc"));
        StringBuffer b = new StringBuffer("world");
        b.insert(0, "hello ").append('!').reverse();
        System.out.println(b);
        Vector v = new Vector(2);
        for (int i = 0; i < 5; i++) v.addElement("e" + i);
        v.removeElementAt(1);
        v.insertElementAt("first", 0);
        StringBuffer seen = new StringBuffer();
        for (Enumeration e = v.elements(); e.hasMoreElements();) seen.append(e.nextElement()).append(' ');
        System.out.println(v.size() + " " + v + " " + seen + v.indexOf("e3") + " " + v.contains("e1"));
        Random r = new Random(42);
        System.out.println(r.nextInt() + " " + r.nextInt(10));
        StringBuffer big = new StringBuffer();
        for (int i = 0; i < 100000; i++) big.append((char) ('a' + i % 26));
        System.out.println(big.length() + " " + big.toString().indexOf("xyza") + " " + Character.isDigit('7') + Character.isLetter('q'));
        byte[] bytes = big.toString().getBytes();
        System.out.println(bytes.length + " " + new String(bytes).equals(big.toString()) + " " + new String(bytes, 3, 4));
    }
}
