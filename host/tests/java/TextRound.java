import java.io.BufferedInputStream;
import java.io.BufferedReader;
import java.io.BufferedWriter;
import java.io.CharArrayReader;
import java.io.CharArrayWriter;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.FileReader;
import java.io.FileWriter;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.PushbackInputStream;
import java.io.Reader;
import java.io.StringReader;
import java.io.StringWriter;
import java.io.Writer;
import java.util.StringTokenizer;

// A text file of real size through the readers, writers and tokenizers
// (java_library_test.cpp writes it and checks what comes out):
//   TextRound IN OUT LATIN
// reads the UTF-8 file IN by lines, counting them and their tokens, joins
// them with LF into one string, copies it through StringReader,
// CharArrayWriter, CharArrayReader and StringWriter, tokenizes it whole,
// writes it to OUT in UTF-8 and to LATIN through FileWriter, reads LATIN
// back through FileReader and counts the line ends of IN through a
// PushbackInputStream.
public class TextRound {
    public static void main(String[] args) throws IOException {
        BufferedReader in = new BufferedReader(new InputStreamReader(new FileInputStream(args[0]), "UTF8"));
        StringWriter joined = new StringWriter();
        int lines = 0;
        int tokens = 0;
        boolean countsAgree = true;
        for (String line; (line = in.readLine()) != null;) {
            lines++;
            StringTokenizer t = new StringTokenizer(line);
            int counted = t.countTokens();
            int n = 0;
            for (; t.hasMoreTokens(); n++) {
                t.nextToken();
            }
            countsAgree &= n == counted;
            tokens += n;
            joined.write(line);
            joined.write('\n');
        }
        in.close();
        String text = joined.toString();
        System.out.println("lines " + lines + ", tokens " + tokens + ", countTokens agrees " + countsAgree + ", characters "
                + text.length());

        CharArrayWriter array = new CharArrayWriter();
        copy(new StringReader(text), array, 4093);
        StringWriter again = new StringWriter();
        copy(new CharArrayReader(array.toCharArray()), again, 1000);
        System.out.println("through the string and array readers and writers: " + again.toString().equals(text));

        StringTokenizer whole = new StringTokenizer(text);
        int wholeTokens = whole.countTokens();
        StringTokenizer delimiters = new StringTokenizer(text, " \t\n\r", true);
        int all = 0;
        int delimiterTokens = 0;
        while (delimiters.hasMoreTokens()) {
            String token = delimiters.nextToken();
            all++;
            if (token.length() == 1 && " \t\n\r".indexOf(token.charAt(0)) >= 0) {
                delimiterTokens++;
            }
        }
        System.out.println("the whole text: tokens " + wholeTokens + ", with the delimiters " + all + ", delimiters "
                + delimiterTokens);

        Writer out = new BufferedWriter(new OutputStreamWriter(new FileOutputStream(args[1]), "UTF8"));
        for (int i = 0; i < text.length(); i += 777) {
            out.write(text, i, Math.min(777, text.length() - i));
        }
        out.close();

        FileWriter latin = new FileWriter(args[2]);
        latin.write(text);
        latin.close();
        StringWriter back = new StringWriter();
        copy(new FileReader(args[2]), back, 8192);
        int questions = 0;
        String latinText = back.toString();
        for (int at = latinText.indexOf('?'); at >= 0; at = latinText.indexOf('?', at + 1)) {
            questions++;
        }
        System.out.println("through FileWriter and FileReader: characters " + latinText.length() + ", question marks "
                + questions);

        PushbackInputStream bytes = new PushbackInputStream(new BufferedInputStream(new FileInputStream(args[0])));
        int ends = 0;
        long count = 0;
        for (int b; (b = bytes.read()) >= 0; count++) {
            if (b == '\r') {
                int next = bytes.read();
                if (next != '\n' && next >= 0) {
                    bytes.unread(next);
                } else if (next == '\n') {
                    count++;
                }
                ends++;
            } else if (b == '\n') {
                ends++;
            }
        }
        bytes.close();
        System.out.println("bytes " + count + ", line ends " + ends);
    }

    static void copy(Reader from, Writer to, int chunk) throws IOException {
        char[] buffer = new char[chunk];
        for (int n; (n = from.read(buffer, 0, chunk)) >= 0;) {
            to.write(buffer, 0, n);
        }
        from.close();
    }
}
