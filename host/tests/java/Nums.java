// The number classes' texts and parsing: radix texts, decode, the
// property numbers, Byte and Short, Boolean from text (run with
// -Dn.hex=0x1F -Dn.bad=12z -Dn.min=-2147483648 -Dn.long=-0x8000000000000000
// -Dyes=TRUE -Dno=yes).
public class Nums {
    public static void main(String[] args) {
        radixTexts();
        decodes();
        properties();
        bytesAndShorts();
        booleans();
    }

    static void radixTexts() {
        int[] values = {0, 255, -255, Integer.MAX_VALUE, Integer.MIN_VALUE};
        int[] radixes = {2, 8, 16, 36, 1, 37};
        for (int i = 0; i < values.length; i++) {
            int v = values[i];
            StringBuffer b = new StringBuffer();
            for (int r = 0; r < radixes.length; r++) {
                b.append(r > 0 ? " " : "").append(Integer.toString(v, radixes[r]));
            }
            Show.line("Integer.toString(" + v + ", 2 8 16 36 1 37)", b);
            Show.line("Integer hex octal binary of " + v,
                    Integer.toHexString(v) + " " + Integer.toOctalString(v) + " " + Integer.toBinaryString(v));
        }
        long[] longs = {0L, -1L, Long.MAX_VALUE, Long.MIN_VALUE, 1L << 40};
        for (int i = 0; i < longs.length; i++) {
            long v = longs[i];
            Show.line("Long.toString(" + v + ", 36 16 7)",
                    Long.toString(v, 36) + " " + Long.toString(v, 16) + " " + Long.toString(v, 7));
            Show.line("Long hex octal binary of " + v,
                    Long.toHexString(v) + " " + Long.toOctalString(v) + " " + Long.toBinaryString(v));
        }
        String[][] parsed = {{"zz", "36"}, {"-ff", "16"}, {"7fffffff", "16"}, {"80000000", "16"}, {"-80000000", "16"},
                             {"101", "2"}, {"12", "2"}, {"", "10"}};
        for (int i = 0; i < parsed.length; i++) {
            String call = "Integer.valueOf(\"" + parsed[i][0] + "\", " + parsed[i][1] + ")";
            try {
                Show.line(call, Integer.valueOf(parsed[i][0], Integer.parseInt(parsed[i][1])));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
            call = "Long.valueOf(\"" + parsed[i][0] + "\", " + parsed[i][1] + ")";
            try {
                Show.line(call, Long.valueOf(parsed[i][0], Integer.parseInt(parsed[i][1])));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
        }
    }

    static void decodes() {
        String[] texts = {"0x1F", "0X1f", "#ff", "-#10", "017", "0", "-0", "08", "-2147483648", "2147483648",
                          "-0x80000000", "0x-5", "--5", "+5", "", "-", "#", "0x", " 5", "9223372036854775807"};
        for (int i = 0; i < texts.length; i++) {
            String call = "Integer.decode(\"" + texts[i] + "\")";
            try {
                Show.line(call, Integer.decode(texts[i]));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
            call = "Long.decode(\"" + texts[i] + "\")";
            try {
                Show.line(call, Long.decode(texts[i]));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
        }
    }

    static void properties() {
        String[] names = {"n.hex", "n.bad", "n.min", "n.long", "n.missing"};
        for (int i = 0; i < names.length; i++) {
            String n = names[i];
            Show.line("getInteger(" + n + "), (" + n + ", 7), (" + n + ", null)",
                    Integer.getInteger(n) + " " + Integer.getInteger(n, 7) + " " + Integer.getInteger(n, null));
            Show.line("getLong(" + n + "), (" + n + ", 7), (" + n + ", new Long(8))",
                    Long.getLong(n) + " " + Long.getLong(n, 7) + " " + Long.getLong(n, new Long(8)));
        }
    }

    static void bytesAndShorts() {
        String[][] rows = {{"127", "10"}, {"-128", "10"}, {"128", "10"}, {"-7f", "16"}, {"ff", "16"}, {"x", "10"},
                           {"32767", "10"}, {"-32768", "10"}, {"32768", "10"}};
        for (int i = 0; i < rows.length; i++) {
            String s = rows[i][0];
            int radix = Integer.parseInt(rows[i][1]);
            String call = "Byte.parseByte(\"" + s + "\", " + radix + ")";
            try {
                Show.line(call, new Byte(Byte.parseByte(s, radix)));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
            call = "Short.valueOf(\"" + s + "\", " + radix + ")";
            try {
                Show.line(call, Short.valueOf(s, radix));
            } catch (NumberFormatException e) {
                Show.thrown(call, e);
            }
        }
        String[] decoded = {"0x7f", "-0x80", "0x80", "#7FFF", "-0100000", "0100000"};
        for (int i = 0; i < decoded.length; i++) {
            String call = "Byte.decode, Short.decode(\"" + decoded[i] + "\")";
            StringBuffer b = new StringBuffer();
            try {
                b.append(Byte.decode(decoded[i]));
            } catch (NumberFormatException e) {
                b.append(e);
            }
            try {
                b.append(", ").append(Short.decode(decoded[i]));
            } catch (NumberFormatException e) {
                b.append(e);
            }
            Show.line(call, b);
        }
        Show.line("Byte.toString((byte) -5), new Byte(\"-5\"), Byte.valueOf(\"12\").shortValue()",
                Byte.toString((byte) -5) + " " + new Byte("-5") + " " + Byte.valueOf("12").shortValue());
        Show.line("Short.toString((short) 300), new Short(\"-300\").byteValue(), Short.parseShort(\"-1\")",
                Short.toString((short) 300) + " " + new Short("-300").byteValue() + " " + Short.parseShort("-1"));
        Show.line("new Short(\"5\").equals(new Short((short) 5)), new Byte(\"5\").equals(new Short(\"5\"))",
                new Short("5").equals(new Short((short) 5)) + " " + new Byte("5").equals(new Short("5")));
    }

    static void booleans() {
        String[] texts = {"true", "TRUE", "tRuE", "yes", "", null, " true"};
        for (int i = 0; i < texts.length; i++) {
            String t = texts[i] == null ? "null" : "\"" + texts[i] + "\"";
            Show.line("Boolean.valueOf(" + t + "), new Boolean(" + t + ")",
                    Boolean.valueOf(texts[i]) + " " + new Boolean(texts[i]));
        }
        Show.line("getBoolean(yes), (no), (missing)",
                Boolean.getBoolean("yes") + " " + Boolean.getBoolean("no") + " " + Boolean.getBoolean("missing"));
    }
}
