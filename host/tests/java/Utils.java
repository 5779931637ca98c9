import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.util.BitSet;
import java.util.EmptyStackException;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.NoSuchElementException;
import java.util.Properties;
import java.util.Stack;
import java.util.StringTokenizer;
import java.util.Vector;

// java.util's classes and methods of everyday programs: Vector, Stack,
// Hashtable, BitSet, StringTokenizer and Properties files.
public class Utils {
    /** With "sizes", only the table of real size (which the collection stress would take minutes over). */
    public static void main(String[] args) throws IOException {
        if (args.length > 0 && args[0].equals("sizes")) {
            bigTables();
            return;
        }
        vectors();
        stacks();
        tables();
        bitSets();
        tokenizers();
        propertyFiles();
    }

    static void vectors() {
        Vector v = new Vector(10);
        String[] items = {"a", "b", "a", null, "c", "a"};
        for (int i = 0; i < items.length; i++) {
            v.addElement(items[i]);
        }
        Object[][] rows = {{"a", new Integer(5)}, {"a", new Integer(4)}, {"a", new Integer(1)}, {"a", new Integer(-1)},
                           {null, new Integer(5)}, {"z", new Integer(5)}, {"a", new Integer(6)}};
        for (int i = 0; i < rows.length; i++) {
            int from = ((Integer) rows[i][1]).intValue();
            String call = "lastIndexOf(" + rows[i][0] + ", " + from + ")";
            try {
                Show.line(call, new Integer(v.lastIndexOf(rows[i][0], from)));
            } catch (ArrayIndexOutOfBoundsException e) {
                Show.thrown(call, e);
            }
        }
        v.trimToSize();
        Show.line("trimToSize of six in ten: capacity, elements", v.capacity() + " " + v);
        v.addElement("d");
        Show.line("then one more: capacity", new Integer(v.capacity()));
        new Vector(0).trimToSize();
        Vector empty = new Vector(5);
        empty.trimToSize();
        Show.line("an empty vector trimmed: capacity, lastIndexOf(a)", empty.capacity() + " " + empty.lastIndexOf("a"));
    }

    static void stacks() {
        Stack s = new Stack();
        Show.line("empty(), push(x)", s.empty() + " " + s.push("x"));
        s.push("y");
        s.push("x");
        Show.line("search(x), search(y), search(q), peek()", s.search("x") + " " + s.search("y") + " " + s.search("q") + " " + s.peek());
        Stack copy = (Stack) s.clone();
        Show.line("pop() pop() pop(), then the clone", s.pop() + " " + s.pop() + " " + s.pop() + " " + copy + " "
                + (copy instanceof Stack));
        try {
            s.pop();
        } catch (EmptyStackException e) {
            Show.thrown("pop() when empty", e);
        }
        try {
            s.peek();
        } catch (EmptyStackException e) {
            Show.thrown("peek() when empty", e);
        }
    }

    static void tables() {
        Hashtable h = new Hashtable();
        h.put("one", new Integer(1));
        Show.line("{one=1}.toString()", h);
        h.put("two", new Integer(2));
        Hashtable c = (Hashtable) h.clone();
        c.put("three", new Integer(3));
        c.remove("one");
        h.put("two", "changed");
        Show.line("after changing both: sizes, original's one and two, clone's one and two and three",
                h.size() + " " + c.size() + " " + h.get("one") + " " + h.get("two") + " " + c.get("one") + " "
                + c.get("two") + " " + c.get("three"));
        Properties p = new Properties();
        p.put("k", "v");
        Object pc = p.clone();
        Show.line("a Properties clone's class, value", pc.getClass().getName() + " " + ((Properties) pc).getProperty("k"));
        Show.line("{}.toString()", new Hashtable());
    }

    static void bigTables() {
        Hashtable big = new Hashtable();
        for (int i = 0; i < 20000; i++) {
            big.put("k" + i, new Integer(i));
        }
        Hashtable bigCopy = (Hashtable) big.clone();
        int sum = 0;
        for (Enumeration e = bigCopy.elements(); e.hasMoreElements();) {
            sum += ((Integer) e.nextElement()).intValue();
        }
        Show.line("a clone of 20000 entries: size, sum of values, k19999", bigCopy.size() + " " + sum + " " + bigCopy.get("k19999"));
        big.clear();
        Show.line("the original cleared: the clone's size", new Integer(bigCopy.size()));
    }

    static void bitSets() {
        BitSet a = new BitSet();
        BitSet b = new BitSet(200);
        Show.line("new BitSet(): size, toString, hashCode", a.size() + " " + a + " " + a.hashCode());
        Show.line("new BitSet(200).size()", new Integer(b.size()));
        int[] set = {0, 3, 63, 64, 130};
        for (int i = 0; i < set.length; i++) {
            a.set(set[i]);
        }
        b.set(3);
        b.set(64);
        b.set(199);
        Show.line("a, its size and hashCode", a + " " + a.size() + " " + a.hashCode());
        Show.line("a.get(63 62 130 131 5000)", a.get(63) + " " + a.get(62) + " " + a.get(130) + " " + a.get(131) + " " + a.get(5000));
        BitSet and = (BitSet) a.clone();
        and.and(b);
        BitSet or = (BitSet) a.clone();
        or.or(b);
        BitSet xor = (BitSet) a.clone();
        xor.xor(b);
        Show.line("a and b, a or b, a xor b", and + " " + or + " " + xor);
        a.clear(130);
        a.clear(100000);
        Show.line("a after clear(130), clear(100000)", a + " " + a.size());
        BitSet small = new BitSet(1);
        small.set(3);
        BitSet large = new BitSet(1000);
        large.set(3);
        Show.line("equal whatever the room: equals, hashCodes", small.equals(large) + " " + large.equals(small) + " "
                + (small.hashCode() == large.hashCode()));
        large.set(999);
        Show.line("then not: equals", new Boolean(small.equals(large)));
        String[] bad = {"get(-1)", "set(-1)", "new BitSet(-1)"};
        for (int i = 0; i < bad.length; i++) {
            try {
                if (i == 0) {
                    a.get(-1);
                } else if (i == 1) {
                    a.set(-1);
                } else {
                    new BitSet(-1);
                }
                Show.line(bad[i], "returned");
            } catch (RuntimeException e) {
                Show.thrown(bad[i], e);
            }
        }
        BitSet many = new BitSet();
        for (int i = 0; i < 100000; i += 3) {
            many.set(i);
        }
        int count = 0;
        for (int i = 0; i < 100000; i++) {
            count += many.get(i) ? 1 : 0;
        }
        Show.line("every third bit below 100000: count, size", count + " " + many.size());
    }

    static void tokenizers() {
        String[][] rows = {
            {"a b\tc\nd\re", null, "no"}, {"  leading and trailing  ", null, "no"}, {"a,,b;c", ",;", "no"},
            {"a,,b;c", ",;", "yes"}, {"", ",", "no"}, {",,,", ",", "no"}, {",,,", ",", "yes"}, {"one", "", "no"},
            {"x=1&y=22&&z", "&=", "no"},
        };
        for (int i = 0; i < rows.length; i++) {
            String text = rows[i][0];
            String delims = rows[i][1];
            boolean returned = rows[i][2].equals("yes");
            StringTokenizer t = delims == null ? new StringTokenizer(text) : new StringTokenizer(text, delims, returned);
            StringBuffer b = new StringBuffer().append(t.countTokens()).append(':');
            while (t.hasMoreTokens()) {
                b.append(" [").append(t.nextToken()).append(']');
            }
            Show.line("tokens of \"" + text + "\" by " + (delims == null ? "white space" : "\"" + delims + "\"")
                    + (returned ? " returned" : ""), b);
        }
        StringTokenizer t = new StringTokenizer("a=b;c=d", ";");
        Show.line("nextToken(), nextToken(=), countTokens(), nextElement()",
                t.nextToken() + " " + t.nextToken("=") + " " + t.countTokens() + " " + t.nextElement() + " " + t.hasMoreElements());
        try {
            t.nextToken();
        } catch (NoSuchElementException e) {
            Show.thrown("nextToken() at the end", e);
        }
        StringTokenizer p = new StringTokenizer("/usr/local/bin", "/", true);
        StringBuffer path = new StringBuffer();
        for (Enumeration e = p; e.hasMoreElements();) {
            path.append('<').append(e.nextElement()).append('>');
        }
        Show.line("as an Enumeration", path);
    }

    static void propertyFiles() throws IOException {
        String file = "# a comment\n"
                + "! another\n"
                + "   indented = spaced value  \n"
                + "colon:value\r\n"
                + "blank value\r"
                + "empty\n"
                + "\n"
                + "cont = one, \\\n"
                + "       two, \\\r\n"
                + "  three\n"
                + "odd\\\\\n"
                + "esc\\ aped\\=key = \\t\\u0041\\u00e9\\\\n\\q\n"
                + "dup=first\n"
                + "dup=second\n"
                + "last=no line end";
        Properties p = new Properties();
        p.load(new ByteArrayInputStream(file.getBytes("8859_1")));
        String[] keys = {"indented", "colon", "blank", "empty", "cont", "odd\\", "esc aped=key", "dup", "last", "# a comment"};
        for (int i = 0; i < keys.length; i++) {
            Show.line("getProperty(" + keys[i] + ")", "[" + p.getProperty(keys[i]) + "]");
        }
        Show.line("size", new Integer(p.size()));
        String[] bad = {"bad=\\u12", "bad=\\u12G4"};
        for (int i = 0; i < bad.length; i++) {
            try {
                new Properties().load(new ByteArrayInputStream(bad[i].getBytes("8859_1")));
                Show.line("load(" + bad[i] + ")", "returned");
            } catch (IllegalArgumentException e) {
                Show.thrown("load(" + bad[i] + ")", e);
            }
        }
        Properties tricky = new Properties();
        tricky.put(" key=with:all#the!marks ", " value\twith\u00e9 \u20ac\\ ");
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        tricky.save(out, null);
        String saved = out.toString();
        Show.line("saved without a header: its property line", saved.substring(saved.indexOf("\r\n") + 2));
        Properties back = new Properties();
        back.load(new ByteArrayInputStream(out.toByteArray()));
        Show.line("read back: size, the same value", back.size() + " "
                + back.get(" key=with:all#the!marks ").equals(tricky.get(" key=with:all#the!marks ")));
        Properties defaults = new Properties();
        defaults.put("shade", "blue");
        defaults.put("long", "0123456789012345678901234567890123456789X");
        Properties listed = new Properties(defaults);
        listed.put("shade", "red");
        listed.put("forty", "0123456789012345678901234567890123456789");
        StringWriter text = new StringWriter();
        listed.list(new PrintWriter(text));
        Show.line("list(PrintWriter), lines sorted", sortedLines(text.toString()));
        listed.list(System.out);
    }

    static String sortedLines(String text) {
        Vector lines = new Vector();
        for (StringTokenizer t = new StringTokenizer(text, "\r\n"); t.hasMoreTokens();) {
            String line = t.nextToken();
            int at = 0;
            while (at < lines.size() && ((String) lines.elementAt(at)).compareTo(line) < 0) {
                at++;
            }
            lines.insertElementAt(line, at);
        }
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < lines.size(); i++) {
            b.append(i > 0 ? " | " : "").append(lines.elementAt(i));
        }
        return b.toString();
    }
}
