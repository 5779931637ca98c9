package jp;

import java.io.ByteArrayInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;

/* Decodes a JPEG file as the image code would, and says what came:
 *   java jp.Decode IN OUT [plain|onebyte|unannounced] [BUFFER]
 * writes the last pass's pixels (R, G, B bytes, or grey levels) to OUT and
 * prints one line: size, form, passes, rows in all and in the last pass,
 * whether every pass's rows
 * came in order and the rows were the image's width, and what was thrown. */
public class Decode {
    public static void main(String args[]) throws IOException {
        byte data[] = Streams.read(args[0]);
        String how = args.length > 2 ? args[2] : "plain";
        int bufferLength = args.length > 3 ? Integer.parseInt(args[3]) : 4096;
        InputStream in;
        if (how.equals("onebyte")) {
            in = new Streams.OneByte(data);
        } else if (how.equals("unannounced")) {
            in = new Streams.Unannounced(data);
        } else {
            in = new ByteArrayInputStream(data);
        }
        Recorder r = new Recorder();
        String thrown = "none";
        try {
            r.decode(in, new byte[bufferLength]);
        } catch (Exception e) {
            thrown = e.getClass().getName() + ": " + e.getMessage();
        }
        if (r.pixels != null) {
            FileOutputStream out = new FileOutputStream(args[1]);
            out.write(r.pixels);
            out.close();
        }
        System.out.println(r.width + "x" + r.height + " " + (r.grey ? "grey" : "colour") + " "
                           + (r.multiScan ? "multi" : "single") + " passes=" + (r.passes > 1 ? "several" : "" + r.passes) + " last=" + r.lastRows
                           + " order=" + (r.inOrder && !r.badRowLength ? "ok" : "bad")
                           + " top=" + (r.topBits ? "set" : "clear") + " thrown=" + thrown);
    }
}
