package jp;

import java.awt.Toolkit;
import java.awt.image.ImageConsumer;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;

/* The decoder's behaviours, each check printing "OK name" (with what was
 * thrown, when the check is about that) or "FAIL name: what differed".
 * The files are in the current folder: grey.jpg and colour.jpg
 * (baseline), prog.jpg (progressive colour), huge.jpg (a greyscale
 * 65500x65500 header over little data) and hugeprog.jpg (the same,
 * progressive), cut.jpg (ends inside a marker). */
public class Checks {
    static byte grey[], colour[], prog[];

    static void report(String name, String fault) {
        System.out.println(fault == null ? "OK " + name : "FAIL " + name + ": " + fault);
    }

    static String thrownBy(Recorder r, InputStream in, byte buffer[]) {
        try {
            r.decode(in, buffer);
            return null;
        } catch (Throwable e) {
            return e.getClass().getName() + ": " + e.getMessage();
        }
    }

    static String thrownBy(Recorder r, byte data[]) {
        return thrownBy(r, new ByteArrayInputStream(data), new byte[4096]);
    }

    static String expect(boolean holds, String what) {
        return holds ? null : what;
    }

    static String same(byte a[], byte b[]) {
        if (a == null || b == null) return "no pixels";
        if (a.length != b.length) return "lengths " + a.length + " and " + b.length;
        for (int i = 0; i < a.length; i++) {
            if (a[i] != b[i]) return "pixel byte " + i + " differs";
        }
        return null;
    }

    static byte[] cut(byte data[], int length) {
        byte out[] = new byte[length];
        System.arraycopy(data, 0, out, 0, length);
        return out;
    }

    static Recorder plain(byte data[]) {
        Recorder r = new Recorder();
        thrownBy(r, data);
        return r;
    }

    public static void main(String args[]) throws IOException {
        grey = Streams.read("grey.jpg");
        colour = Streams.read("colour.jpg");
        prog = Streams.read("prog.jpg");

        Recorder g = plain(grey);
        report("greyscale rows", expect(g.headers == 1 && g.grey && !g.multiScan && g.passes == 1
                                        && g.rows == g.height && g.inOrder && !g.badRowLength,
                                        g.headers + " headers, " + g.rows + " rows of " + g.height));
        Recorder c = plain(colour);
        report("colour rows", expect(!c.grey && !c.multiScan && c.passes == 1 && c.rows == c.height
                                     && c.inOrder && !c.topBits && !c.badRowLength,
                                     c.rows + " rows of " + c.height + (c.topBits ? ", top bits set" : "")));
        Recorder p = plain(prog);
        report("progressive rows", expect(p.multiScan && p.lastRows == p.height && p.inOrder,
                                          p.passes + " passes, " + p.lastRows + " rows in the last"));

        Recorder t = new Recorder();
        String thrown = thrownBy(t, new Streams.Trickle(prog, 8), new byte[4096]);
        String fault = thrown != null ? thrown : t.passes < 2 ? t.passes + " passes" : !t.inOrder ? "rows out of order"
                       : t.lastRows != t.height ? t.lastRows + " rows in the last pass" : same(t.pixels, p.pixels);
        report("progressive in passes as the data arrives", fault);

        String streams[] = {"one byte a read", "nothing available"};
        byte files[][] = {grey, colour, prog};
        Recorder plains[] = {g, c, p};
        for (int s = 0; s < streams.length; s++) {
            for (int f = 0; f < files.length; f++) {
                Recorder r = new Recorder();
                InputStream in = s == 0 ? (InputStream) new Streams.OneByte(files[f])
                                        : (InputStream) new Streams.Unannounced(files[f]);
                thrown = thrownBy(r, in, new byte[4096]);
                report(streams[s] + " " + f, thrown != null ? thrown : same(r.pixels, plains[f].pixels));
            }
        }
        int buffers[] = {2, 3, 5, 100, 40000};
        for (int i = 0; i < buffers.length; i++) {
            Recorder r = new Recorder();
            thrown = thrownBy(r, new Streams.Trickle(prog, 7), new byte[buffers[i]]);
            report("buffer of " + buffers[i], thrown != null ? thrown : same(r.pixels, p.pixels));
        }

        Recorder r = plain(cut(colour, colour.length / 2));
        report("truncated baseline", expect(r.rows == r.height && r.passes == 1, r.rows + " rows"));
        r = plain(cut(prog, prog.length / 2));
        report("truncated progressive", expect(r.lastRows == r.height && r.inOrder, r.lastRows + " rows"));

        byte gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
        r = new Recorder();
        thrown = thrownBy(r, gif);
        report("corrupt header", expect(thrown != null && thrown.equals(
            "basis.awt.image.ImageFormatException: Not a JPEG file: starts with 0x47 0x49") && r.headers == 0, thrown));

        for (int at = 0; at < 2; at++) {
            r = new Recorder();
            thrown = thrownBy(r, new Streams.Breaking(colour, at == 0 ? 100 : colour.length / 2), new byte[64]);
            report("read throws " + at, expect("java.io.IOException: stream broke".equals(thrown), thrown));
        }

        r = new Recorder();
        r.refuseHeader = 1;
        thrown = thrownBy(r, colour);
        report("header refused", expect(thrown == null && r.headers == 1 && r.rows == 0, thrown + ", " + r.rows));
        r = new Recorder();
        r.refuseHeader = 2;
        thrown = thrownBy(r, colour);
        report("header throws", expect("java.lang.IllegalStateException: header refused".equals(thrown) && r.rows == 0,
                                       thrown));

        r = new Recorder();
        r.stopAfter = 5;
        thrown = thrownBy(r, colour);
        report("rows refused, baseline", expect(r.rows == 5 && ("basis.awt.image.ImageFormatException: "
                                                + "Application transferred too few scanlines").equals(thrown), thrown));
        r = new Recorder();
        r.stopAfter = 5;
        ByteArrayInputStream in = new ByteArrayInputStream(prog);
        thrown = thrownBy(r, in, new byte[4096]);
        report("rows refused, progressive", expect(thrown == null && r.rows == 5 && in.available() == 0,
                                                   thrown + ", " + r.rows + " rows, " + in.available() + " left"));
        r = new Recorder();
        r.throwInPixels = true;
        thrown = thrownBy(r, colour);
        report("row throws", expect("java.lang.IllegalStateException: row refused".equals(thrown) && r.rows == 1, thrown));

        r = new Recorder();
        thrown = thrownBy(r, null, new byte[10]);
        report("null stream", expect("java.lang.NullPointerException: null".equals(thrown) && r.headers == 0, thrown));
        thrown = thrownBy(r, new ByteArrayInputStream(colour), null);
        report("null buffer", expect("java.lang.NullPointerException: null".equals(thrown) && r.headers == 0, thrown));
        thrown = thrownBy(r, new ByteArrayInputStream(colour), new byte[1]);
        report("one-byte buffer", expect(thrown != null && thrown.startsWith("java.lang.ArrayIndexOutOfBoundsException")
                                         && r.headers == 0, thrown));

        // Hostile data: each ends in an exception, no row lies outside the
        // image, and the next decode works.
        String hostile[] = {"huge.jpg", "hugeprog.jpg", "zeros", "cut.jpg", "boastful"};
        for (int i = 0; i < hostile.length; i++) {
            r = new Recorder();
            r.stopAfter = 3;
            if (hostile[i].equals("zeros")) {
                thrown = thrownBy(r, new byte[5000]);
            } else if (hostile[i].equals("boastful")) {
                thrown = thrownBy(r, new Streams.Boastful(colour), new byte[4096]);
                thrown = thrown == null ? "nothing" : thrown;
            } else {
                thrown = thrownBy(r, Streams.read(hostile[i]));
            }
            boolean inside = r.inOrder && !r.badRowLength && r.rows <= 3;
            report("hostile " + hostile[i] + " | " + thrown, expect(thrown != null && inside, "rows outside"));
            Recorder again = plain(colour);
            report("after " + hostile[i], same(again.pixels, c.pixels));
        }

        // The toolkit's images read JPEG data as they read GIF data.
        Toolkit toolkit = Toolkit.getDefaultToolkit();
        for (int i = 0; i < 3; i++) {
            Grab grab = new Grab();
            if (i == 0) toolkit.createImage(colour).getSource().startProduction(grab);
            if (i == 1) toolkit.getImage("colour.jpg").getSource().startProduction(grab);
            if (i == 2) toolkit.createImage(cut(colour, 200)).getSource().startProduction(grab);
            int wanted = i < 2 ? ImageConsumer.STATICIMAGEDONE : ImageConsumer.IMAGEERROR;
            fault = grab.status != wanted ? "status " + grab.status : i < 2 ? same(grab.rgb, c.pixels) : null;
            report("toolkit image " + i, fault);
        }
    }
}
