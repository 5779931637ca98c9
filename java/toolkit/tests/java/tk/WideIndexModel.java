package tk;

import java.awt.image.IndexColorModel;

/* A subclass of IndexColorModel, which the natives treat as any other
 * model: its 300 entries are the grey ramp (i % 256). */
public class WideIndexModel extends IndexColorModel {
    public WideIndexModel() {
        super(8, 300, ramp(), ramp(), ramp());
    }

    private static byte[] ramp() {
        byte[] b = new byte[300];
        for (int i = 0; i < 300; i++) {
            b[i] = (byte) i;
        }
        return b;
    }
}
