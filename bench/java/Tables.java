// Tables with Integer keys: every round fills a Hashtable (its synchronized
// put, the keys' hashCode and equals) and a Vector of the keys it had not
// seen, reads every value back through the Vector, and removes a third.
// bench: size 60; test: size 2 prints 1018341626
import java.util.Hashtable;
import java.util.Vector;

public class Tables {
    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int sum = 0;
        for (int r = 0; r < n; r++) {
            Hashtable table = new Hashtable();
            Vector keys = new Vector();
            for (int i = 0; i < 4000; i++) {
                Integer key = new Integer((i * 7919 + r) % 3001);
                if (table.put(key, new Integer(i)) == null)
                    keys.addElement(key);
            }
            for (int j = 0; j < keys.size(); j++) {
                Integer key = (Integer) keys.elementAt(j);
                Integer value = (Integer) table.get(key);
                sum = (sum * 31 + value.intValue() + key.intValue()) & 0x3fffffff;
            }
            for (int j = 0; j < keys.size(); j += 3)
                table.remove(keys.elementAt(j));
            sum = (sum + table.size()) & 0x3fffffff;
        }
        System.out.println(sum);
    }
}
