// How the class-library programs print a case: "call = result", both as
// text: a String's characters outside printable ASCII as \\uXXXX, a byte
// array's bytes in hexadecimal, a char as its code, what was thrown as its
// text.
public class Show {
    public static void line(String call, Object result) {
        System.out.println(text(call) + " = " + text(result));
    }

    public static void thrown(String call, Throwable t) {
        System.out.println(text(call) + " throws " + text(t.toString()));
    }

    public static String text(Object o) {
        if (o instanceof byte[]) {
            byte[] b = (byte[]) o;
            StringBuffer s = new StringBuffer("[");
            for (int i = 0; i < b.length; i++) {
                s.append(i > 0 ? " " : "").append(Integer.toHexString(b[i] & 0xFF));
            }
            return s.append(']').toString();
        }
        if (o instanceof Character) {
            return "U+" + Integer.toHexString(((Character) o).charValue());
        }
        String t = String.valueOf(o);
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < t.length(); i++) {
            char c = t.charAt(i);
            if (c >= ' ' && c < 0x7F) {
                s.append(c);
            } else {
                String hex = Integer.toHexString(c);
                s.append("\\u").append("0000".substring(hex.length())).append(hex);
            }
        }
        return s.toString();
    }
}
