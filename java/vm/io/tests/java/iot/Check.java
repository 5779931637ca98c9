package iot;

/** What the cases share: texts of values and of what was thrown. */
final class Check {
    private Check() {
    }

    static String thrown(Throwable t) {
        String message = t.getMessage();
        return "threw ".concat(t.getClass().getName()).concat(": ").concat(message == null ? "null" : message);
    }

    static String join(String a, String b) {
        return a.concat(" ").concat(b);
    }

    static String num(long n) {
        return Long.toString(n);
    }

    /** Bytes i * 7 + 3 (mod 256). */
    static byte[] pattern(int size) {
        byte[] b = new byte[size];
        for (int i = 0; i < size; i++) {
            b[i] = (byte) (i * 7 + 3);
        }
        return b;
    }

    static String text(byte[] b, int length) {
        char[] chars = new char[length];
        for (int i = 0; i < length; i++) {
            chars[i] = (char) (b[i] & 0xFF);
        }
        return new String(chars);
    }

    static byte[] bytes(String s) {
        byte[] b = new byte[s.length()];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) s.charAt(i);
        }
        return b;
    }
}
