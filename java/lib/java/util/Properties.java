package java.util;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;

/**
 * A table of String keys and values with an optional table of defaults,
 * consulted for a key this one lacks.  load and save read and write the
 * properties file: ISO 8859-1 lines of "key=value" (or "key: value", or
 * "key value"), comments after '#' or '!', a line continued by a final
 * backslash, and the escapes \t, \n, \r, \f, \\uXXXX and backslash before
 * any other character for the character itself.
 */
public class Properties extends Hashtable {
    private static final String HEX = "0123456789ABCDEF";
    private static final String[] DAYS = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    private static final String[] MONTHS = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    protected Properties defaults;

    public Properties() {
    }

    public Properties(Properties defaults) {
        this.defaults = defaults;
    }

    /** The key's String value here or in the defaults, else null. */
    public String getProperty(String key) {
        Object value = get(key);
        if (value instanceof String) {
            return (String) value;
        }
        return defaults != null ? defaults.getProperty(key) : null;
    }

    public String getProperty(String key, String fallback) {
        String value = getProperty(key);
        return value != null ? value : fallback;
    }

    /** Every key here and in the defaults, once each. */
    public Enumeration propertyNames() {
        Hashtable names = new Hashtable();
        collectNames(names);
        return names.keys();
    }

    private void collectNames(Hashtable names) {
        if (defaults != null) {
            defaults.collectNames(names);
        }
        for (Enumeration e = keys(); e.hasMoreElements();) {
            Object key = e.nextElement();
            names.put(key, key);
        }
    }

    /** Adds the properties of the file the stream holds, each byte a character. */
    public synchronized void load(InputStream in) throws IOException {
        String text = latin1(in);
        StringBuffer line = new StringBuffer();
        for (int at = 0; at < text.length();) {
            line.setLength(0);
            at = logicalLine(text, at, line);
            if (line.length() > 0) {
                enter(line.toString());
            }
        }
    }

    private static String latin1(InputStream in) throws IOException {
        StringBuffer text = new StringBuffer();
        byte[] chunk = new byte[4096];
        for (int n; (n = in.read(chunk, 0, chunk.length)) >= 0;) {
            for (int i = 0; i < n; i++) {
                text.append((char) (chunk[i] & 0xFF));
            }
        }
        return text.toString();
    }

    private static boolean isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\f';
    }

    private static boolean isLineEnd(char c) {
        return c == '\n' || c == '\r';
    }

    /** Past the blanks from at. */
    private static int skipBlanks(String s, int at) {
        while (at < s.length() && isBlank(s.charAt(at))) {
            at++;
        }
        return at;
    }

    /** Past the line end at at: LF, CR or CR LF. */
    private static int skipLineEnd(String s, int at) {
        if (at < s.length() && s.charAt(at) == '\r') {
            at++;
        }
        if (at < s.length() && s.charAt(at) == '\n') {
            at++;
        }
        return at;
    }

    /**
     * Puts into line the text of the line at at, its continuations joined
     * (nothing for a blank line or a comment); answers where the next
     * line begins.
     */
    private static int logicalLine(String s, int at, StringBuffer line) {
        at = skipBlanks(s, at);
        boolean comment = at < s.length() && (s.charAt(at) == '#' || s.charAt(at) == '!');
        for (;;) {
            int start = at;
            while (at < s.length() && !isLineEnd(s.charAt(at))) {
                at++;
            }
            int backslashes = 0;
            while (at - backslashes > start && s.charAt(at - backslashes - 1) == '\\') {
                backslashes++;
            }
            boolean continued = !comment && backslashes % 2 == 1;
            if (!comment) {
                line.append(s.substring(start, continued ? at - 1 : at));
            }
            at = skipLineEnd(s, at);
            if (!continued) {
                return at;
            }
            at = skipBlanks(s, at);
        }
    }

    /** Enters the key and value of one logical line. */
    private void enter(String line) {
        int end = 0;
        while (end < line.length() && !isKeyEnd(line.charAt(end))) {
            end += line.charAt(end) == '\\' ? 2 : 1;
        }
        end = Math.min(end, line.length());
        int at = skipBlanks(line, end);
        if (at < line.length() && (line.charAt(at) == '=' || line.charAt(at) == ':')) {
            at = skipBlanks(line, at + 1);
        }
        put(unescaped(line, 0, end), unescaped(line, at, line.length()));
    }

    private static boolean isKeyEnd(char c) {
        return c == '=' || c == ':' || isBlank(c);
    }

    private static String unescaped(String s, int from, int to) {
        StringBuffer out = new StringBuffer(to - from);
        for (int i = from; i < to; i++) {
            char c = s.charAt(i);
            if (c == '\\' && i + 1 < to) {
                c = s.charAt(++i);
                if (c == 'u') {
                    c = hexCode(s, i + 1, to);
                    i += 4;
                } else {
                    int at = "tnrf".indexOf(c);
                    c = at < 0 ? c : "\t\n\r\f".charAt(at);
                }
            }
            out.append(c);
        }
        return out.toString();
    }

    /** The character of the four hexadecimal digits at at. */
    private static char hexCode(String s, int at, int to) {
        int code = 0;
        for (int i = at; i < at + 4; i++) {
            char c = i < to ? s.charAt(i) : 'g';
            int d = c < 0x80 ? Character.digit(c, 16) : -1;
            if (d < 0) {
                throw new IllegalArgumentException("a \\u escape needs four hexadecimal digits: ".concat(s));
            }
            code = code * 16 + d;
        }
        return (char) code;
    }

    /**
     * Writes the properties of this table (not its defaults) as a
     * properties file that load reads back: the header as a comment when
     * there is one, the time as another (in GMT), then a line a property,
     * each character beyond ISO 8859-1's printable ASCII as \\uXXXX.
     */
    public synchronized void save(OutputStream out, String header) {
        String end = System.getProperty("line.separator", "\n");
        StringBuffer text = new StringBuffer();
        if (header != null) {
            text.append('#').append(header).append(end);
        }
        text.append('#').append(gmtText(System.currentTimeMillis())).append(end);
        for (Enumeration e = keys(); e.hasMoreElements();) {
            String key = (String) e.nextElement();
            escape(text, key, true);
            text.append('=');
            escape(text, (String) get(key), false);
            text.append(end);
        }
        // Each character's low byte; PrintStream keeps the errors, as save throws none.
        byte[] bytes = new byte[text.length()];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) text.charAt(i);
        }
        PrintStream printer = new PrintStream(out);
        printer.write(bytes, 0, bytes.length);
        printer.flush();
    }

    /** Appends s escaped: every space in a key, a value's leading one. */
    private static void escape(StringBuffer out, String s, boolean key) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            int at = "\t\n\r\f".indexOf(c);
            if (at >= 0) {
                out.append('\\').append("tnrf".charAt(at));
            } else if (c < 0x20 || c > 0x7E) {
                out.append("\\u");
                for (int shift = 12; shift >= 0; shift -= 4) {
                    out.append(HEX.charAt(c >> shift & 15));
                }
            } else {
                if ("\\=:#!".indexOf(c) >= 0 || (c == ' ' && (key || i == 0))) {
                    out.append('\\');
                }
                out.append(c);
            }
        }
    }

    /** The time as "Thu Jan 01 00:00:00 GMT 1970" (the days counted back from 1 March 2000). */
    private static String gmtText(long millis) {
        long seconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
        long days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
        int second = (int) (seconds - days * 86400);
        // Days since 1 March 2000, in 400-year cycles of 146,097 days.
        long d = days - 11017;
        long cycle = d / 146097 - (d % 146097 < 0 ? 1 : 0);
        int dayOfCycle = (int) (d - cycle * 146097);
        int yearOfCycle = (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;
        int dayOfYear = dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
        int monthFromMarch = (5 * dayOfYear + 2) / 153;
        int day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
        int month = monthFromMarch < 10 ? monthFromMarch + 2 : monthFromMarch - 10;
        long year = 2000 + cycle * 400 + yearOfCycle + (month < 2 ? 1 : 0);
        int weekday = (int) (((days + 4) % 7 + 7) % 7);
        return DAYS[weekday] + " " + MONTHS[month] + " " + twoDigits(day) + " " + twoDigits(second / 3600) + ":"
                + twoDigits(second / 60 % 60) + ":" + twoDigits(second % 60) + " GMT " + year;
    }

    private static String twoDigits(int n) {
        return n < 10 ? "0" + n : String.valueOf(n);
    }

    /** Prints every property, the defaults' too, a value of more than 40 characters cut to 37 and "...". */
    public void list(PrintStream out) {
        out.println("-- listing properties --");
        for (Enumeration e = propertyNames(); e.hasMoreElements();) {
            out.println(listed((String) e.nextElement()));
        }
    }

    public void list(PrintWriter out) {
        out.println("-- listing properties --");
        for (Enumeration e = propertyNames(); e.hasMoreElements();) {
            out.println(listed((String) e.nextElement()));
        }
    }

    private String listed(String key) {
        String value = getProperty(key);
        if (value.length() > 40) {
            value = value.substring(0, 37) + "...";
        }
        return key + "=" + value;
    }
}
