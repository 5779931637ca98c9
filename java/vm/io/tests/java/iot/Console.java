package iot;

import java.io.IOException;

/** System's standard streams: what reaches the console and what stdin gives. */
public final class Console {
    private Console() {
    }

    public static String printEveryType() {
        System.out.print(true);
        System.out.print(' ');
        System.out.print('x');
        System.out.print(-2147483648);
        System.out.print(' ');
        System.out.print(-9223372036854775808L);
        System.out.print(' ');
        System.out.print(1234567890123L);
        System.out.print(new char[] {'c', 'h'});
        System.out.print((String) null);
        System.out.print((Object) null);
        System.out.println();
        System.out.println("line");
        System.out.println(false);
        System.out.println(7);
        System.out.println(0L);
        System.out.println('z');
        System.out.println(new char[] {'a', 0, 'b'});
        System.out.println(new Integer7());
        return "";
    }

    static final class Integer7 {
        public String toString() {
            return "seven";
        }
    }

    public static String errorApart() {
        System.err.println("to err");
        System.out.print("to out");
        System.err.write(0x80);
        return "";
    }

    public static String platformEncoding() {
        System.out.print("caf\u00e9 \u20ac");  // the euro sign is not Latin-1
        return System.getProperty("file.encoding");
    }

    public static String readStandardInput() {
        try {
            String s = "";
            byte[] b = new byte[4];
            int n = System.in.read(b, 0, 4);
            s = s.concat(Check.text(b, n)).concat("|");
            for (int c; (c = System.in.read()) != -1;) {
                s = s.concat(new String(new char[] {(char) c}));
            }
            return s.concat("|").concat(Integer.toString(System.in.read()));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String stackTrace() {
        new Exception("traced").printStackTrace();
        return "";
    }

    /** Double.toString and Float.toString of each value, one a line. */
    public static String floatingTexts() {
        double[] doubles = {0.0, -0.0, 1.0, -1.5, 100.0, 0.001, 0.0001, 1234567.0, 1.0E7, 12345678.9,
            0.1, 1.0 / 3, 2.0 / 3, 1.0E-5, 123.456, 1.0E21, Double.MAX_VALUE, Double.MIN_VALUE,
            4.35, 9999999.0, 0.3, 1e23, 5e-324 * 3, Double.NaN, Double.POSITIVE_INFINITY,
            Double.NEGATIVE_INFINITY};
        for (int i = 0; i < doubles.length; i++) {
            System.out.println(doubles[i]);
        }
        float[] floats = {0.1f, 1.0f / 3, 3.4028235E38f, 1.4E-45f, 1.0E7f, 16777216.0f, -2.5f, 0.001f,
            (float) Math.sqrt(2), 1.17549435E-38f, 8388609.0f, 3.3554432E7f, 0.3f};
        for (int i = 0; i < floats.length; i++) {
            System.out.println(floats[i]);
        }
        return String.valueOf(1.5).concat(String.valueOf(2.5f)).concat(new Double(0.5).toString());
    }

    /**
     * The bits and Double.toString of doubles that need many digits, then
     * of 4,000 doubles of every magnitude from random bit patterns (the
     * NaNs and infinities skipped), one "bits text" pair a line.
     */
    public static String manyDoubleTexts() {
        double[] chosen = {Math.sqrt(2), 0.1 + 0.2, Math.PI, Math.E, 1.0 / 3, 9007199254740993.0, 5e-324,
            2.2250738585072014E-308, 1e23, 123456789012345680.0, 0.1 + 0.7, 100.0 / 3};
        for (int i = 0; i < chosen.length; i++) {
            printDouble(chosen[i]);
        }
        java.util.Random random = new java.util.Random(20261228L);
        for (int printed = 0; printed < 4000;) {
            double d = Double.longBitsToDouble(random.nextLong());
            if (d == d && !Double.isInfinite(d)) {
                printDouble(d);
                printed++;
            }
        }
        return "";
    }

    private static void printDouble(double d) {
        System.out.println(Long.toString(Double.doubleToLongBits(d)).concat(" ").concat(Double.toString(d)));
    }

    /** setOut, setErr and setIn replace the final fields; the old streams come back. */
    public static String replacedStreams() {
        java.io.PrintStream out = System.out;
        java.io.PrintStream err = System.err;
        java.io.InputStream in = System.in;
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        System.setOut(new java.io.PrintStream(bytes));
        System.setErr(System.out);
        System.setIn(new java.io.ByteArrayInputStream(Check.bytes("z")));
        System.out.print("out ");
        System.err.print("err ");
        int c;
        try {
            c = System.in.read();
        } catch (IOException e) {
            c = -2;
        }
        System.setOut(out);
        System.setErr(err);
        System.setIn(in);
        System.out.print("back");
        return bytes.toString().concat(new String(new char[] {(char) c}));
    }
}
