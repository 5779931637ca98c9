package iot;

import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.RandomAccessFile;

/** The file streams over their natives: each case's result or what it threw. */
public final class Streams {
    private Streams() {
    }

    static void write(String path, String text, boolean append) throws IOException {
        FileOutputStream out = new FileOutputStream(path, append);
        out.write(Check.bytes(text));
        out.close();
    }

    static String readAll(String path) throws IOException {
        FileInputStream in = new FileInputStream(path);
        byte[] b = new byte[256];
        int n = 0;
        for (int got; (got = in.read(b, n, b.length - n)) > 0;) {
            n += got;
        }
        in.close();
        return Check.text(b, n);
    }

    public static String truncateThenAppend() {
        try {
            write("trunc.txt", "a long first text", false);
            write("trunc.txt", "short", false);
            String replaced = readAll("trunc.txt");
            write("trunc.txt", "+more", true);
            return Check.join(replaced, readAll("trunc.txt"));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String byteByByte() {
        try {
            FileOutputStream out = new FileOutputStream("bytes.bin");
            out.write(0);
            out.write(255);
            out.write(0x17F);  // only the low byte
            out.close();
            FileInputStream in = new FileInputStream("bytes.bin");
            String s = "";
            for (int c; (c = in.read()) != -1;) {
                s = s.concat(Integer.toString(c)).concat(",");
            }
            s = s.concat(Integer.toString(in.read()));
            in.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    /** 60 KB written in one call and read back in the pieces reads return. */
    public static String sixtyKilobytes() {
        try {
            byte[] data = Check.pattern(61440);
            FileOutputStream out = new FileOutputStream("big.bin");
            out.write(data);
            out.close();
            FileInputStream in = new FileInputStream("big.bin");
            String available = Integer.toString(in.available());
            byte[] back = new byte[61440];
            int n = 0;
            for (int got; (got = in.read(back, n, back.length - n)) > 0;) {
                n += got;
            }
            int end = in.read(back, 0, 1);
            in.close();
            for (int i = 0; i < data.length; i++) {
                if (back[i] != data[i]) {
                    return "differs at ".concat(Integer.toString(i));
                }
            }
            return Check.join(Check.join(available, Integer.toString(n)), Integer.toString(end));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String readBytesEdges() {
        try {
            write("edges.txt", "0123456789", false);
            FileInputStream in = new FileInputStream("edges.txt");
            byte[] b = Check.bytes("....");
            String s = Integer.toString(in.read(b, 4, 5));           // offset = length: 0
            s = Check.join(s, Integer.toString(in.read(b, 2, 5)));   // cut to 2
            s = Check.join(s, Integer.toString(in.read(b, 0, -3)));  // 0
            s = Check.join(s, Check.text(b, 4));
            try {
                in.read(b, 5, 1);
                s = Check.join(s, "no throw");
            } catch (ArrayIndexOutOfBoundsException e) {
                s = Check.join(s, "AIOOBE");
            }
            try {
                in.read(null, 0, 1);
            } catch (NullPointerException e) {
                s = Check.join(s, e.getMessage());
            }
            in.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String writeBytesEdges() {
        String s = "";
        try {
            FileOutputStream out = new FileOutputStream("wedges.txt");
            byte[] b = Check.bytes("abcd");
            int[][] ranges = {{-1, 1}, {0, -1}, {3, 2}, {5, 0}};
            for (int i = 0; i < ranges.length; i++) {
                try {
                    out.write(b, ranges[i][0], ranges[i][1]);
                    s = s.concat("wrote ");
                } catch (ArrayIndexOutOfBoundsException e) {
                    s = s.concat("AIOOBE ");
                }
            }
            out.write(b, 4, 0);
            out.write(b, 1, 2);
            out.close();
            return s.concat(readAll("wedges.txt"));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String skipAndAvailable() {
        try {
            write("skip.txt", "0123456789", false);
            FileInputStream in = new FileInputStream("skip.txt");
            String s = Check.num(in.skip(3));
            s = Check.join(s, Integer.toString(in.read() - '0'));
            s = Check.join(s, Integer.toString(in.available()));
            s = Check.join(s, Check.num(in.skip(-2)));
            s = Check.join(s, Integer.toString(in.read() - '0'));
            try {
                in.skip(0x100000000L + 1);
                s = Check.join(s, "no throw");
            } catch (IOException e) {
                s = Check.join(s, Check.thrown(e));
            }
            s = Check.join(s, Integer.toString(in.read() - '0'));  // did not move
            in.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String afterClose() {
        try {
            write("closed.txt", "x", false);
            FileInputStream in = new FileInputStream("closed.txt");
            in.close();
            try {
                in.read();
                return "no throw";
            } catch (IOException e) {
                return Check.thrown(e);
            }
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String descriptorValidity() {
        try {
            String s = new FileDescriptor().valid() ? "new valid" : "new invalid";
            FileOutputStream out = new FileOutputStream("valid.txt");
            FileDescriptor fd = out.getFD();
            s = Check.join(s, fd.valid() ? "open valid" : "open invalid");
            out.close();
            s = Check.join(s, fd.valid() ? "closed valid" : "closed invalid");
            s = Check.join(s, FileDescriptor.out.valid() ? "out valid" : "out invalid");
            try {
                fd.sync();
            } catch (Throwable t) {
                s = Check.join(s, Check.thrown(t));
            }
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String missingFile() {
        try {
            new FileInputStream("nodir\\missing.txt");
            return "opened";
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String nullPaths() {
        String s = "";
        try {
            new FileInputStream((String) null);
        } catch (Throwable t) {
            s = Check.thrown(t);
        }
        try {
            new RandomAccessFile((String) null, "r");
        } catch (Throwable t) {
            s = Check.join(s, Check.thrown(t));
        }
        return s;
    }

    /** C:\..\..\x climbs no higher than the root. */
    public static String climbingPath() {
        try {
            write("C:\\..\\..\\climbed.txt", "inside", false);
            return readAll("climbed.txt");
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String randomAccess() {
        try {
            RandomAccessFile f = new RandomAccessFile("random.bin", "rw");
            f.write(Check.bytes("0123456789"));
            f.seek(3);
            String s = Check.num(f.length());
            s = Check.join(s, Check.num(f.getFilePointer()));  // length kept the position
            s = Check.join(s, Integer.toString(f.read() - '0'));
            f.write('X');
            byte[] b = new byte[3];
            s = Check.join(s, Integer.toString(f.read(b, 0, 3)));
            s = Check.join(s, Check.text(b, 3));
            f.seek(0);
            f.writeInt(0x41424344);
            f.seek(0);
            s = Check.join(s, Integer.toHexString(f.readInt()));
            f.seek(10);
            s = Check.join(s, Integer.toString(f.read()));
            try {
                f.seek(0x100000000L);
                s = Check.join(s, "no throw");
            } catch (IOException e) {
                s = Check.join(s, Check.thrown(e));
            }
            s = Check.join(s, Check.num(f.getFilePointer()));
            f.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String randomAccessModes() {
        String s = "";
        try {
            new RandomAccessFile("norandom.bin", "r");
            s = "opened";
        } catch (IOException e) {
            s = Check.thrown(e);
        }
        try {
            new RandomAccessFile("norandom.bin", "w");
            s = Check.join(s, "opened");
        } catch (Throwable t) {
            s = Check.join(s, Check.thrown(t));
        }
        try {
            RandomAccessFile f = new RandomAccessFile("norandom.bin", "rw");
            s = Check.join(s, Check.num(f.length()));
            f.close();
            f = new RandomAccessFile("norandom.bin", "r");
            try {
                f.write(1);
                s = Check.join(s, "wrote");
            } catch (IOException e) {
                s = Check.join(s, "read-only");
            }
            f.close();
        } catch (IOException e) {
            s = Check.join(s, Check.thrown(e));
        }
        return s;
    }

    /** 100,000 bytes in and out of a random-access file, at offsets across array pieces. */
    public static String hundredThousand() {
        try {
            byte[] data = Check.pattern(100000);
            RandomAccessFile f = new RandomAccessFile("huge.bin", "rw");
            f.write(data, 0, 70000);
            f.write(data, 70000, 30000);
            String s = Check.num(f.length());
            f.seek(33000);
            byte[] back = new byte[100000];
            f.readFully(back, 40000, 60000);
            for (int i = 0; i < 60000; i++) {
                if (back[40000 + i] != data[33000 + i]) {
                    return "differs at ".concat(Integer.toString(i));
                }
            }
            s = Check.join(s, Check.num(f.getFilePointer()));
            try {
                f.readFully(back, 0, 10000);
                s = Check.join(s, "read past the end");
            } catch (java.io.EOFException e) {
                s = Check.join(s, "EOF at ".concat(Check.num(f.getFilePointer())));
            }
            f.close();
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }
}
