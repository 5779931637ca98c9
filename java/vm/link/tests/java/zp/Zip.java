package zp;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.zip.Adler32;
import java.util.zip.CRC32;
import java.util.zip.Checksum;
import java.util.zip.DataFormatException;
import java.util.zip.Deflater;
import java.util.zip.DeflaterOutputStream;
import java.util.zip.GZIPInputStream;
import java.util.zip.GZIPOutputStream;
import java.util.zip.Inflater;
import java.util.zip.InflaterInputStream;

/**
 * java.util.zip as Java code uses it: whole streams made and read through
 * output buffers of a chosen size, and the natives' edge cases, each
 * returning its result or the class and message of what it threw.
 */
public class Zip {
    static String thrown(Throwable t) {
        String message = t.getMessage();
        return t.getClass().getName().concat(message == null ? "" : ": ".concat(message));
    }

    static String num(int n) {
        return Integer.toString(n);
    }

    // A checksum's value in hex; its upper half must be 0.
    static String hex(long value) {
        return (value >>> 32) != 0 ? "upper half set" : Integer.toHexString((int) value);
    }

    // Appends n bytes of b to out (grown as needed, the returned array);
    // the length used in used[0].
    static byte[] append(byte[] out, int[] used, byte[] b, int n) {
        if (used[0] + n > out.length) {
            byte[] bigger = new byte[(out.length + n) * 2];
            System.arraycopy(out, 0, bigger, 0, used[0]);
            out = bigger;
        }
        System.arraycopy(b, 0, out, used[0], n);
        used[0] += n;
        return out;
    }

    static byte[] trimmed(byte[] out, int used) {
        byte[] result = new byte[used];
        System.arraycopy(out, 0, result, 0, used);
        return result;
    }

    /** The checksum (0 CRC32, 1 Adler32) of data[off..off+len), or what it threw. */
    public static String checksum(int kind, byte[] data, int off, int len) {
        Checksum c = kind == 0 ? (Checksum) new CRC32() : (Checksum) new Adler32();
        try {
            c.update(data, off, len);
            return hex(c.getValue());
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** The checksum of the low bytes of the ints, one update each, then after reset. */
    public static String checksumBytes(int kind, int[] values) {
        Checksum c = kind == 0 ? (Checksum) new CRC32() : (Checksum) new Adler32();
        for (int i = 0; i < values.length; i++) {
            c.update(values[i]);
        }
        String before = hex(c.getValue());
        c.reset();
        return before.concat(" ").concat(hex(c.getValue()));
    }

    /** All of data inflated through buffers of `chunk` bytes, the input fed
     * `feed` bytes at a time; the dictionary given when asked for. */
    public static byte[] inflate(byte[] data, boolean nowrap, int chunk, int feed, byte[] dict)
            throws DataFormatException {
        Inflater inf = new Inflater(nowrap);
        byte[] buffer = new byte[chunk];
        byte[] out = new byte[16];
        int[] used = new int[1];
        int fed = 0;
        while (!inf.finished()) {
            if (inf.needsInput()) {
                if (fed == data.length) {
                    break;
                }
                int n = Math.min(feed, data.length - fed);
                inf.setInput(data, fed, n);
                fed += n;
            }
            int n = inf.inflate(buffer);
            if (n == 0 && inf.needsDictionary()) {
                if (dict == null) {
                    break;
                }
                inf.setDictionary(dict);
            }
            out = append(out, used, buffer, n);
        }
        if (!inf.finished()) {
            throw new RuntimeException(inf.needsDictionary() ? "needs a dictionary" : "unfinished");
        }
        inf.end();
        return trimmed(out, used[0]);
    }

    /** All of data deflated at `level` through buffers of `chunk` bytes, with
     * the dictionary set first unless null. */
    public static byte[] deflate(byte[] data, int level, boolean nowrap, int chunk, byte[] dict) {
        Deflater def = new Deflater(level, nowrap);
        if (dict != null) {
            def.setDictionary(dict);
        }
        def.setInput(data);
        def.finish();
        byte[] buffer = new byte[chunk];
        byte[] out = new byte[16];
        int[] used = new int[1];
        while (!def.finished()) {
            out = append(out, used, buffer, def.deflate(buffer));
        }
        def.end();
        return trimmed(out, used[0]);
    }

    /** One stream: first at level `first`, the level set to `then` after
     * one deflate call has taken some of it, then (once drained) second,
     * all through buffers of `chunk` bytes. */
    public static byte[] deflateLevelChange(byte[] first, int firstLevel, byte[] second, int then, int chunk) {
        Deflater def = new Deflater(firstLevel);
        byte[] buffer = new byte[chunk];
        byte[] out = new byte[16];
        int[] used = new int[1];
        def.setInput(first);
        out = append(out, used, buffer, def.deflate(buffer));
        def.setLevel(then);
        while (!def.needsInput()) {
            out = append(out, used, buffer, def.deflate(buffer));
        }
        // zlib takes the new level once it has compressed everything it
        // held with the old one: drained, with no input, until it has.
        int n;
        do {
            n = def.deflate(buffer);
            out = append(out, used, buffer, n);
        } while (n > 0);
        def.setInput(second);
        def.finish();
        while (!def.finished()) {
            out = append(out, used, buffer, def.deflate(buffer));
        }
        def.end();
        return trimmed(out, used[0]);
    }

    /** data inflated in one call into one array of `size` bytes: the count
     * written, the checksum of the output and the input left. */
    public static String inflateAtOnce(byte[] data, int size) throws DataFormatException {
        Inflater inf = new Inflater();
        inf.setInput(data);
        byte[] out = new byte[size];
        int n = inf.inflate(out);
        CRC32 crc = new CRC32();
        crc.update(out, 0, n);
        return num(n).concat(" ").concat(hex(crc.getValue())).concat(" ")
                .concat(num(inf.getRemaining())).concat(inf.finished() ? " finished" : " open");
    }

    /** An Inflater with data as its input (for tests that reach its fields). */
    public static Inflater inflaterOf(byte[] data) {
        Inflater inf = new Inflater();
        inf.setInput(data);
        return inf;
    }

    /** The edge cases of the natives; zlib is a zlib stream of some bytes. */
    public static String edge(int which, byte[] zlib) {
        try {
            switch (which) {
            case 0:
                return num(new Inflater().inflate(new byte[0]));
            case 1:
                return num(new Inflater().inflate(null, 0, 0));
            case 2: {
                Inflater inf = new Inflater();
                inf.end();
                inf.end();
                return num(inf.inflate(new byte[1]));
            }
            case 3: {
                Deflater def = new Deflater();
                def.end();
                def.end();
                return num(def.getTotalIn());
            }
            case 4: {
                Inflater inf = new Inflater();
                int n = inf.inflate(new byte[10]);
                return num(n).concat(inf.needsInput() ? " needs input" : " has input");
            }
            case 5:
                return num(new Deflater(10).getTotalIn());
            case 6:
                new Inflater().setDictionary(new byte[4]);
                return "set";
            case 7: {
                Inflater inf = inflaterOf(zlib);
                byte[] out = new byte[100000];
                int first = inf.inflate(out);
                String before = num(first).concat(" ").concat(num(inf.getTotalIn())).concat(" ")
                        .concat(num(inf.getTotalOut())).concat(" ").concat(hex(inf.getAdler() & 0xFFFFFFFFL));
                inf.reset();
                String after = (inf.finished() ? " finished " : " open ").concat(num(inf.getRemaining()))
                        .concat(" ").concat(num(inf.getTotalIn()));
                inf.setInput(zlib);
                return before.concat(after).concat(" again ").concat(num(inf.inflate(out)));
            }
            case 8:
                return num(inflaterOf(zlib).inflate(new byte[4], 4, 0));
            case 9:
                return num(inflaterOf(zlib).inflate(new byte[4], 1, 4));
            case 10: {
                Deflater def = new Deflater();
                def.setInput(zlib);
                def.finish();
                byte[] out = new byte[1000];
                int n = def.deflate(out);
                return num(n).concat(def.finished() ? " finished " : " open ").concat(num(def.getTotalIn()))
                        .concat(" ").concat(num(def.getTotalOut())).concat(" ")
                        .concat(hex(def.getAdler() & 0xFFFFFFFFL));
            }
            default:
                return "no case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** data written through a compressing stream (0 deflate at level 9, 1
     * gzip) `step` bytes a write (0: one byte a write). */
    public static byte[] writeCompressed(int kind, byte[] data, int step) throws IOException {
        ByteArrayOutputStream sink = new ByteArrayOutputStream();
        OutputStream out = kind == 0 ? (OutputStream) new DeflaterOutputStream(sink, new Deflater(9))
                                     : (OutputStream) new GZIPOutputStream(sink);
        for (int at = 0; at < data.length;) {
            if (step == 0) {
                out.write(data[at++]);
            } else {
                int n = Math.min(step, data.length - at);
                out.write(data, at, n);
                at += n;
            }
        }
        out.close();
        return sink.toByteArray();
    }

    /** data read back through a decompressing stream (0 zlib, 1 gzip)
     * `step` bytes a read (0: one byte a read). */
    public static byte[] readCompressed(int kind, byte[] data, int step) throws IOException {
        InputStream source = new ByteArrayInputStream(data);
        InputStream in = kind == 0 ? (InputStream) new InflaterInputStream(source)
                                   : (InputStream) new GZIPInputStream(source);
        ByteArrayOutputStream sink = new ByteArrayOutputStream();
        byte[] buffer = new byte[Math.max(step, 1)];
        while (true) {
            if (step == 0) {
                int b = in.read();
                if (b == -1) {
                    break;
                }
                sink.write(b);
            } else {
                int n = in.read(buffer, 0, step);
                if (n == -1) {
                    break;
                }
                sink.write(buffer, 0, n);
            }
        }
        in.close();
        return sink.toByteArray();
    }
}
