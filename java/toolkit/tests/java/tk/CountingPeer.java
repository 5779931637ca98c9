package tk;

import basis.awt.ObjectPeer;

/* A peer that counts its mouse downs, each carrying its number in x, and
 * those that came out of order. */
public class CountingPeer extends ObjectPeer {
    private static int seen, outOfOrder;

    public void handleMouseDown(long when, int data, int x, int y, int clickCount, int modifiers) {
        if (x != seen) {
            outOfOrder++;
        }
        seen++;
    }

    public static String report() {
        return Log.n(seen).concat(" seen, ").concat(Log.n(outOfOrder)).concat(" out of order");
    }
}
