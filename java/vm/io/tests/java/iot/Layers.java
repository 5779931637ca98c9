package iot;

import java.io.BufferedInputStream;
import java.io.BufferedOutputStream;
import java.io.BufferedReader;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.io.UTFDataFormatException;

/** The streams layered over others: each case's result or what it threw. */
public final class Layers {
    private Layers() {
    }

    public static String byteArrays() {
        ByteArrayOutputStream out = new ByteArrayOutputStream(2);  // must grow
        out.write('a');
        out.write(Check.bytes("bcdefgh"), 1, 5);
        String s = Check.join(out.toString(), Integer.toString(out.size()));
        ByteArrayInputStream in = new ByteArrayInputStream(out.toByteArray(), 1, 4);
        s = Check.join(s, Integer.toString(in.available()));
        in.mark(0);
        s = Check.join(s, Integer.toString(in.read() - 'a'));
        s = Check.join(s, Check.num(in.skip(10)));
        s = Check.join(s, Integer.toString(in.read()));
        in.reset();
        byte[] b = new byte[8];
        s = Check.join(s, Check.text(b, in.read(b, 0, 8)));
        s = Check.join(s, Integer.toString(in.read(b, 0, 8)));
        out.reset();
        return Check.join(s, Integer.toString(out.size()));
    }

    public static String dataRoundTrip() {
        try {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            DataOutputStream out = new DataOutputStream(bytes);
            out.writeBoolean(true);
            out.writeByte(-2);
            out.writeShort(-3);
            out.writeChar(0xFFFE);
            out.writeInt(0x80000001);
            out.writeLong(0x123456789ABCDEF0L);
            out.writeFloat(1.5f);
            out.writeDouble(-0.25);
            out.writeUTF("a\u0000\u00e9\u20ac");
            out.writeBytes("AB");
            out.writeChars("C");
            String s = Integer.toString(out.size());
            DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes.toByteArray()));
            s = Check.join(s, in.readBoolean() ? "true" : "false");
            s = Check.join(s, Integer.toString(in.readByte()));
            s = Check.join(s, Integer.toString(in.readShort()));
            s = Check.join(s, Integer.toString(in.readChar()));
            s = Check.join(s, Integer.toHexString(in.readInt()));
            long l = in.readLong();
            s = Check.join(s, Integer.toHexString((int) (l >>> 32)).concat(Integer.toHexString((int) l)));
            s = Check.join(s, in.readFloat() == 1.5f ? "1.5f" : "float?");
            s = Check.join(s, in.readDouble() == -0.25 ? "-0.25" : "double?");
            String utf = in.readUTF();
            s = Check.join(s, Integer.toString(utf.length()));
            s = s.concat(utf.equals("a\u0000\u00e9\u20ac") ? "=" : "!=");
            s = Check.join(s, Integer.toString(in.readUnsignedByte())).concat(",")
                    .concat(Integer.toString(in.readUnsignedByte()));
            s = Check.join(s, Integer.toString(in.readChar()));
            try {
                in.readInt();
                s = Check.join(s, "more");
            } catch (EOFException e) {
                s = Check.join(s, "EOF");
            }
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String badUTF() {
        try {
            new DataInputStream(new ByteArrayInputStream(new byte[] {0, 2, (byte) 0xC3, 'x'})).readUTF();
            return "read";
        } catch (UTFDataFormatException e) {
            return "UTFDataFormatException";
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    /** A file written through a small buffer and read back through one, with a mark. */
    public static String buffered() {
        try {
            BufferedOutputStream out = new BufferedOutputStream(new FileOutputStream("buf.bin"), 16);
            byte[] data = Check.pattern(1000);
            for (int i = 0; i < 100; i++) {
                out.write(data[i]);
            }
            out.write(data, 100, 5);
            out.write(data, 105, 895);  // larger than the buffer
            out.flush();
            out.close();
            BufferedInputStream in = new BufferedInputStream(new FileInputStream("buf.bin"), 16);
            byte[] back = new byte[1000];
            int n = 0;
            for (int i = 0; i < 10; i++) {
                back[n++] = (byte) in.read();
            }
            in.mark(100);
            byte[] skipped = new byte[40];
            int got = in.read(skipped, 0, 40);
            in.reset();
            for (int got2; n < 1000 && (got2 = in.read(back, n, 1000 - n)) > 0;) {
                n += got2;
            }
            String s = Check.join(Integer.toString(n), Integer.toString(in.read()));
            for (int i = 0; i < 1000; i++) {
                if (back[i] != data[i]) {
                    return s.concat(" differs at ").concat(Integer.toString(i));
                }
            }
            in.close();
            return Check.join(s, got > 0 && skipped[0] == data[10] ? "mark kept" : "mark lost");
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String readerLines() {
        try {
            OutputStreamWriter w = new OutputStreamWriter(new FileOutputStream("lines.txt"));
            w.write("one\r\ntwo\rthree\n\nlast caf\u00e9");
            w.close();
            BufferedReader r = new BufferedReader(new InputStreamReader(new FileInputStream("lines.txt")), 5);
            String s = "";
            for (String line; (line = r.readLine()) != null;) {
                s = s.concat("[").concat(line).concat("]");
            }
            r.close();
            String enc = new InputStreamReader(new ByteArrayInputStream(new byte[0])).getEncoding();
            return Check.join(s, enc);
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String lineFromStandardInput() {
        try {
            BufferedReader r = new BufferedReader(new InputStreamReader(System.in));
            String first = r.readLine();
            return Check.join(first, String.valueOf(r.readLine()));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String unknownEncoding() {
        try {
            new InputStreamReader(System.in, "NoSuchCode");
            return "made";
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String printWriter() {
        try {
            PrintWriter w = new PrintWriter(new FileOutputStream("pw.txt"));
            w.println(3);
            w.print(2.5);
            w.println('c');
            w.print((Object) null);
            w.print(-7L);
            String s = w.checkError() ? "error" : "fine";
            w.close();
            w.println("after close");
            s = Check.join(s, w.checkError() ? "error" : "fine");
            BufferedReader r = new BufferedReader(new InputStreamReader(new FileInputStream("pw.txt")));
            for (String line; (line = r.readLine()) != null;) {
                s = s.concat("[").concat(line).concat("]");
            }
            r.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }
}
