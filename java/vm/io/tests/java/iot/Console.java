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
}
