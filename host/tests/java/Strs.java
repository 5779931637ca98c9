// String's and StringBuffer's methods of everyday programs, each a table
// of calls and what they answer (host/tests/javacases/library.txt).
public class Strs {
    public static void main(String[] args) {
        bytesToText();
        textToBytes();
        searches();
        regions();
        values();
        inserts();
    }

    static void bytesToText() {
        byte[] b = {0x68, (byte) 0xE2, (byte) 0x82, (byte) 0xAC, (byte) 0x80, 0x41};
        // {encoding (null: the hibyte form), hibyte or from, length}
        Object[][] rows = {
            {"UTF8", new int[] {0, 4}}, {"UTF8", new int[] {1, 3}}, {"UTF8", new int[] {0, 6}},
            {"Cp1252", new int[] {4, 2}}, {"8859_1", new int[] {3, 3}}, {"NoSuch", new int[] {0, 1}},
            {"UTF8", new int[] {5, 2}}, {null, new int[] {0x04}}, {null, new int[] {0x1FF, 1, 2}},
            {null, new int[] {0, 5, 2}},
        };
        for (int i = 0; i < rows.length; i++) {
            String enc = (String) rows[i][0];
            int[] n = (int[]) rows[i][1];
            String call = enc != null ? "new String(b, " + n[0] + ", " + n[1] + ", " + enc + ")"
                    : n.length == 1 ? "new String(b, " + n[0] + ")" : "new String(b, " + n[0] + ", " + n[1] + ", " + n[2] + ")";
            try {
                Show.line(call, enc != null ? new String(b, n[0], n[1], enc)
                        : n.length == 1 ? new String(b, n[0]) : new String(b, n[0], n[1], n[2]));
            } catch (Exception e) {
                Show.thrown(call, e);
            }
        }
        try {
            Show.line("new String(b, UTF8)", new String(b, "UTF8"));
        } catch (Exception e) {
            Show.thrown("new String(b, UTF8)", e);
        }
        Show.line("new String(StringBuffer)", new String(new StringBuffer("buffered")));
    }

    static void textToBytes() {
        String[] encodings = {"UTF8", "8859_1", "Cp1252", "Cp1251", "NoSuch"};
        String s = "h\u20ac\u00fc\u0416";
        for (int i = 0; i < encodings.length; i++) {
            try {
                Show.line("getBytes(" + encodings[i] + ")", s.getBytes(encodings[i]));
            } catch (Exception e) {
                Show.thrown("getBytes(" + encodings[i] + ")", e);
            }
        }
        int[][] rows = {{1, 4, 1}, {0, 0, 6}, {0, 6, 0}, {3, 2, 0}, {0, 2, 5}};
        for (int i = 0; i < rows.length; i++) {
            byte[] dst = new byte[6];
            String call = "\"\\u0141bcdef\".getBytes(" + rows[i][0] + ", " + rows[i][1] + ", dst, " + rows[i][2] + ")";
            try {
                "\u0141bcdef".getBytes(rows[i][0], rows[i][1], dst, rows[i][2]);
                Show.line(call, dst);
            } catch (Exception e) {
                Show.thrown(call, e);
            }
        }
    }

    static void searches() {
        String s = "banana";
        int[] from = {3, 2, 0, -1, 5, 99};
        for (int i = 0; i < from.length; i++) {
            Show.line("lastIndexOf('a', " + from[i] + ")", new Integer(s.lastIndexOf('a', from[i])));
        }
        Object[][] rows = {
            {"an", new Integer(3)}, {"an", new Integer(2)}, {"ana", new Integer(10)}, {"", new Integer(2)},
            {"", new Integer(99)}, {"an", new Integer(-1)}, {"nab", new Integer(5)}, {"banana", new Integer(0)},
        };
        for (int i = 0; i < rows.length; i++) {
            int f = ((Integer) rows[i][1]).intValue();
            Show.line("lastIndexOf(\"" + rows[i][0] + "\", " + f + ")", new Integer(s.lastIndexOf((String) rows[i][0], f)));
        }
        Object[][] starts = {
            {"na", new Integer(2)}, {"na", new Integer(3)}, {"", new Integer(6)}, {"", new Integer(7)},
            {"b", new Integer(-1)}, {"a", new Integer(5)}, {"ab", new Integer(5)},
        };
        for (int i = 0; i < starts.length; i++) {
            int f = ((Integer) starts[i][1]).intValue();
            Show.line("startsWith(\"" + starts[i][0] + "\", " + f + ")", new Boolean(s.startsWith((String) starts[i][0], f)));
        }
    }

    static void regions() {
        String greek = "\u03c9\u03bc\u03ad\u03b3\u03b1";
        String upper = "\u03a9\u039c\u0388\u0393\u0391";
        // {other, from, otherFrom, length}
        Object[][] rows = {
            {"xanax", new int[] {1, 1, 3}}, {"BANANA", new int[] {0, 0, 6}}, {"ban", new int[] {0, 0, 4}},
            {"ban", new int[] {-1, 0, 1}}, {"x", new int[] {0, 0, -1}}, {"nan", new int[] {4, 1, 2}},
            {"nan", new int[] {5, 1, 2}},
        };
        for (int i = 0; i < rows.length; i++) {
            String other = (String) rows[i][0];
            int[] n = (int[]) rows[i][1];
            String args = n[0] + ", \"" + other + "\", " + n[1] + ", " + n[2];
            Show.line("regionMatches(" + args + ")", new Boolean("banana".regionMatches(n[0], other, n[1], n[2])));
            Show.line("regionMatches(true, " + args + ")",
                    new Boolean("banana".regionMatches(true, n[0], other, n[1], n[2])));
        }
        Show.line("greek regionMatches(true, 0, GREEK, 0, 5)", new Boolean(greek.regionMatches(true, 0, upper, 0, 5)));
        Show.line("greek regionMatches(false, 0, GREEK, 0, 5)", new Boolean(greek.regionMatches(false, 0, upper, 0, 5)));
        Show.line("greek equalsIgnoreCase GREEK", new Boolean(greek.equalsIgnoreCase(upper)));
        Show.line("greek toUpperCase", greek.toUpperCase());
        Show.line("GREEK toLowerCase", upper.toLowerCase());
        Show.line("\"ab\".equalsIgnoreCase(null)", new Boolean("ab".equalsIgnoreCase(null)));
        Show.line("\"banana\".endsWith(\"nana\")", new Boolean("banana".endsWith("nana")));
        Show.line("\"na\".endsWith(\"banana\")", new Boolean("na".endsWith("banana")));
    }

    static void values() {
        char[] abcd = {'a', 'b', 'c', 'd'};
        int[][] rows = {{1, 2}, {0, 4}, {4, 0}, {3, 2}, {-1, 1}};
        for (int i = 0; i < rows.length; i++) {
            String args = "abcd, " + rows[i][0] + ", " + rows[i][1];
            try {
                Show.line("valueOf(" + args + ")", String.valueOf(abcd, rows[i][0], rows[i][1]));
                Show.line("copyValueOf(" + args + ")", String.copyValueOf(abcd, rows[i][0], rows[i][1]));
            } catch (Exception e) {
                Show.thrown("valueOf(" + args + ")", e);
            }
        }
        char[] mine = {'x', 'y'};
        String copy = String.copyValueOf(mine);
        mine[0] = 'z';
        Show.line("copyValueOf(xy), then the array changed", copy);
    }

    static void inserts() {
        Object[][] rows = {
            {"eese", new Integer(0), new char[] {'c', 'h'}}, {"ab", new Integer(1), new char[0]},
            {"ab", new Integer(2), new char[] {'!'}}, {"ab", new Integer(3), new char[] {'!'}},
            {"ab", new Integer(-1), new char[] {'!'}},
            {"ab", new Integer(2), new Float(1.5f)}, {"ab", new Integer(1), new Float(-0.25f)},
            {"ab", new Integer(0), new Float(Float.NaN)}, {"ab", new Integer(0), new Float(1e10f)},
        };
        for (int i = 0; i < rows.length; i++) {
            StringBuffer b = new StringBuffer((String) rows[i][0]);
            int at = ((Integer) rows[i][1]).intValue();
            Object what = rows[i][2];
            String call = "\"" + rows[i][0] + "\".insert(" + at + ", "
                    + (what instanceof char[] ? "{" + new String((char[]) what) + "}" : what + "f") + ")";
            try {
                if (what instanceof char[]) {
                    b.insert(at, (char[]) what);
                } else {
                    b.insert(at, ((Float) what).floatValue());
                }
                Show.line(call, b);
            } catch (Exception e) {
                Show.thrown(call, e);
            }
        }
        StringBuffer big = new StringBuffer();
        char[] piece = new char[1000];
        for (int i = 0; i < 100; i++) {
            piece[0] = (char) ('0' + i % 10);
            big.insert(0, piece);
        }
        Show.line("100 inserts of 1000 characters at 0: length, first, last",
                big.length() + " " + big.charAt(0) + " " + big.charAt(99000));
    }
}
