package rc;

import java.util.zip.DataFormatException;
import java.util.zip.Inflater;

/* Arbitrary bytes inflated as Java code would: through an output buffer
 * of `chunk` bytes, the input fed `feed` bytes at a time, the dictionary
 * given when the stream asks for one.  Malformed data may only end in
 * DataFormatException (or IllegalArgumentException for a dictionary the
 * stream refuses); the bytes produced, or -1 - that when it failed. */
public class InflateFuzz {
    static final byte[] DICTIONARY = { 'z', 'l', 'i', 'b', ' ', 'f', 'u', 'z', 'z' };

    public static int run(byte[] data, boolean nowrap, int chunk, int feed) {
        Inflater inf = new Inflater(nowrap);
        byte[] out = new byte[chunk];
        int produced = 0;
        int fed = 0;
        try {
            for (int idle = 0; !inf.finished() && idle < 3;) {
                if (inf.needsInput()) {
                    if (fed == data.length) {
                        break;
                    }
                    int n = Math.min(feed, data.length - fed);
                    inf.setInput(data, fed, n);
                    fed += n;
                }
                if (inf.needsDictionary()) {
                    inf.setDictionary(DICTIONARY);
                }
                int before = inf.getRemaining();
                int n = inf.inflate(out, 0, chunk);
                produced += n;
                idle = n == 0 && inf.getRemaining() == before ? idle + 1 : 0;
            }
            if (inf.getTotalOut() != produced) {
                throw new InternalError("total out differs");
            }
        } catch (DataFormatException e) {
            produced = -1 - produced;
        } catch (IllegalArgumentException e) {
            produced = -1 - produced;
        }
        inf.end();
        return produced;
    }
}
