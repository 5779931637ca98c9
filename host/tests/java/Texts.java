import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.CharArrayReader;
import java.io.CharArrayWriter;
import java.io.File;
import java.io.FileReader;
import java.io.FileWriter;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.PushbackInputStream;
import java.io.Reader;
import java.io.StringReader;
import java.io.StringWriter;
import java.io.UnsupportedEncodingException;

// java.io's text classes: the UTF8 converter both ways and through
// streams that cut characters, the string and array readers and writers,
// FileReader and FileWriter, PushbackInputStream and the texts of
// ByteArrayOutputStream.
public class Texts {
    /** Gives its bytes one a read, so that every character is cut. */
    static class Trickle extends InputStream {
        private final byte[] bytes;
        private int at;

        Trickle(byte[] bytes) {
            this.bytes = bytes;
        }

        public int read() {
            return at < bytes.length ? bytes[at++] & 0xFF : -1;
        }

        public int read(byte[] b, int off, int len) {
            if (at >= bytes.length) {
                return -1;
            }
            b[off] = bytes[at++];
            return 1;
        }
    }

    public static void main(String[] args) throws IOException {
        utf8Bytes();
        utf8Chars();
        cutStreams();
        stringsAndArrays();
        files();
        pushback();
    }

    static void utf8Bytes() throws IOException {
        int[][] rows = {
            {0x41}, {0xC3, 0xA9}, {0xE2, 0x82, 0xAC}, {0xF0, 0x9F, 0x98, 0x80}, {0x00}, {0xEF, 0xBF, 0xBF},
            {0xC0, 0x80}, {0xE0, 0x80, 0x80}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80}, {0x80}, {0xC3},
            {0xC3, 0x41}, {0xE2, 0x82}, {0xE2, 0x28, 0xA1}, {0xF8, 0x88, 0x80}, {0xFF, 0x41},
        };
        for (int i = 0; i < rows.length; i++) {
            byte[] b = new byte[rows[i].length];
            for (int k = 0; k < b.length; k++) {
                b[k] = (byte) rows[i][k];
            }
            Show.line("UTF8 " + Show.text(b), new String(b, "UTF8"));
        }
    }

    static void utf8Chars() throws IOException {
        String[] rows = {"A", "\u00e9", "\u07ff", "\u0800", "\u20ac", "\uffff", "\u0000", "\ud83d\ude00", "\ud800",
                         "\ude00\ud83d", "a\udbff\udfffb"};
        for (int i = 0; i < rows.length; i++) {
            Show.line("UTF8 of " + Show.text(rows[i]), rows[i].getBytes("UTF8"));
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        OutputStreamWriter w = new OutputStreamWriter(out, "UTF8");
        w.write('\ud83d');
        w.flush();
        Show.line("a high surrogate written alone, flushed", out.toByteArray());
        w.write("\ude00x\ud800");
        Show.line("then its low surrogate, x and a high one", out.toByteArray());
        w.close();
        Show.line("then closed", out.toByteArray());
        Show.line("encodings: UTF8 reader, default reader, Cp1252 writer", new InputStreamReader(new Trickle(new byte[0]), "UTF8")
                .getEncoding() + " " + new InputStreamReader(new Trickle(new byte[0])).getEncoding() + " "
                + new OutputStreamWriter(out, "Cp1252").getEncoding());
        try {
            new InputStreamReader(new Trickle(new byte[0]), "UTF-8");
        } catch (UnsupportedEncodingException e) {
            Show.thrown("new InputStreamReader(in, UTF-8)", e);
        }
        ByteArrayOutputStream euro = new ByteArrayOutputStream();
        euro.write("h\u20ac".getBytes("UTF8"));
        Show.line("toString(UTF8), toString(), toString(0), toString(1)", euro.toString("UTF8") + " " + euro.toString()
                + " " + euro.toString(0) + " " + euro.toString(1));
        try {
            euro.toString("NoSuch");
        } catch (UnsupportedEncodingException e) {
            Show.thrown("toString(NoSuch)", e);
        }
    }

    static String readAll(Reader r) throws IOException {
        StringBuffer b = new StringBuffer();
        char[] chunk = new char[7];
        for (int n; (n = r.read(chunk, 0, chunk.length)) >= 0;) {
            b.append(chunk, 0, n);
        }
        return b.toString();
    }

    static void cutStreams() throws IOException {
        byte[] bytes = "h\u20ac\ud83d\ude00\u00e9 \u0416".getBytes("UTF8");
        Show.line("UTF8 a byte a read", readAll(new InputStreamReader(new Trickle(bytes), "UTF8")));
        byte[] cut = {0x61, (byte) 0xE2, (byte) 0x82};
        Show.line("UTF8 ending in a cut character", readAll(new InputStreamReader(new Trickle(cut), "UTF8")));
        byte[] sjis = {(byte) 0x82, (byte) 0xA0, 0x41, (byte) 0x88, (byte) 0x9F};
        Show.line("SJIS a byte a read", readAll(new InputStreamReader(new Trickle(sjis), "SJIS")));
        StringBuffer wide = new StringBuffer();
        for (int i = 0; i < 3000; i++) {
            wide.append(i % 2 == 0 ? "\u20ac" : "\u00e9");
        }
        String text = wide.toString();
        Reader r = new InputStreamReader(new ByteArrayInputStream(text.getBytes("UTF8")), "UTF8");
        String back = readAll(r);
        Show.line("3000 characters of 2 and 3 bytes across the reader's buffers", back.length() + " " + back.equals(text));
    }

    static void stringsAndArrays() throws IOException {
        StringReader s = new StringReader("hello world");
        char[] buf = new char[10];
        StringBuffer seen = new StringBuffer();
        seen.append((char) s.read()).append('|');
        seen.append(buf, 0, s.read(buf, 0, 4)).append('|').append(s.skip(1)).append('|');
        s.mark(100);
        seen.append(buf, 0, s.read(buf, 0, 10)).append('|').append(s.read()).append('|');
        s.reset();
        seen.append(buf, 0, s.read(buf, 0, 2)).append('|').append(s.ready()).append('|').append(s.skip(100)).append('|')
                .append(s.read()).append('|').append(s.markSupported());
        Show.line("StringReader: read, read 4, skip 1, mark, read 10, read, reset, read 2, ready, skip 100, read", seen);
        s.close();
        try {
            s.read();
        } catch (IOException e) {
            Show.thrown("StringReader read after close", e);
        }
        StringWriter sw = new StringWriter();
        sw.write('a');
        sw.write("bcd", 1, 2);
        sw.write(new char[] {'x', 'y', 'z'}, 1, 1);
        sw.write("!");
        sw.getBuffer().append('?');
        sw.flush();
        sw.close();
        sw.write("after close");
        Show.line("StringWriter: a, cd, y, !, ? through its buffer, after close", sw);
        CharArrayWriter cw = new CharArrayWriter(2);
        cw.write("hello", 0, 5);
        cw.write('!');
        StringWriter copy = new StringWriter();
        cw.writeTo(copy);
        char[] chars = cw.toCharArray();
        cw.reset();
        cw.write(new char[] {'x', 'y'}, 1, 1);
        Show.line("CharArrayWriter: copy, array, after reset: text and size", copy + " " + new String(chars) + " " + cw + " "
                + cw.size());
        char[] abcdef = {'a', 'b', 'c', 'd', 'e', 'f'};
        int[][] rows = {{2, 3}, {4, 10}, {6, 1}, {7, 1}, {-1, 2}, {0, -1}};
        for (int i = 0; i < rows.length; i++) {
            String call = "CharArrayReader(abcdef, " + rows[i][0] + ", " + rows[i][1] + ")";
            try {
                Show.line(call, readAll(new CharArrayReader(abcdef, rows[i][0], rows[i][1])));
            } catch (IllegalArgumentException e) {
                Show.thrown(call, e);
            }
        }
        CharArrayReader ar = new CharArrayReader(abcdef);
        ar.skip(2);
        ar.mark(0);
        int c1 = ar.read();
        int c2 = ar.read();
        ar.reset();
        Show.line("CharArrayReader: skip 2, mark, read, read, reset, read", (char) c1 + "" + (char) c2 + (char) ar.read());
    }

    static void files() throws IOException {
        FileWriter w = new FileWriter("txtfile.txt");
        w.write("one\r\ntwo \u00e9 \u20ac");
        w.close();
        FileWriter more = new FileWriter("txtfile.txt", true);
        more.write('3');
        more.close();
        FileReader r = new FileReader(new File("txtfile.txt"));
        Show.line("FileWriter, appended, FileReader", readAll(r) + " " + r.getEncoding());
        r.close();
        Show.line("its length", new Long(new File("txtfile.txt").length()));
        FileWriter again = new FileWriter(new File("txtfile.txt"));
        again.write("new");
        again.close();
        Show.line("replaced", readAll(new FileReader("txtfile.txt")));
        new File("txtfile.txt").delete();
        try {
            new FileReader("nosuch.txt");
        } catch (IOException e) {
            Show.line("FileReader of a missing file throws", e.getClass().getName());
        }
    }

    static void pushback() throws IOException {
        PushbackInputStream one = new PushbackInputStream(new ByteArrayInputStream("abc".getBytes()));
        StringBuffer b = new StringBuffer();
        int first = one.read();
        one.unread(first);
        b.append(one.available()).append(' ');
        try {
            one.unread('z');
            one.unread('y');
        } catch (IOException e) {
            b.append(e.getMessage()).append(' ');
        }
        for (int c; (c = one.read()) >= 0;) {
            b.append((char) c);
        }
        Show.line("size 1: read, unread, available, unread two, then all", b);
        PushbackInputStream three = new PushbackInputStream(new ByteArrayInputStream("abcdef".getBytes()), 3);
        b = new StringBuffer();
        b.append((char) three.read()).append((char) three.read()).append(' ');
        three.unread("xy".getBytes());
        three.unread('w');
        byte[] got = new byte[4];
        int n = three.read(got, 0, 4);
        b.append(new String(got, 0, n)).append(' ');
        three.unread("12345".getBytes(), 1, 2);
        b.append(three.skip(3)).append(' ').append((char) three.read()).append(' ').append(three.markSupported());
        try {
            three.unread(new byte[4]);
        } catch (IOException e) {
            b.append(' ').append(e.getMessage());
        }
        Show.line("size 3: read 2, unread xy and w, read 4, unread 23, skip 3, read, markSupported, unread 4", b);
        try {
            new PushbackInputStream(three, 0);
        } catch (IllegalArgumentException e) {
            Show.thrown("new PushbackInputStream(in, 0)", e);
        }
    }
}
