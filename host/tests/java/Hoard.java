// Holds the given number of megabytes live in byte arrays of the given
// size, checks every array kept its marks, then drops them and holds the
// same again ("once" as a third argument: one round only).  With "catch"
// an OutOfMemoryError is caught and named, and the program shows the heap
// serves again once the arrays are dropped.  Dropping clears every slot
// first: a stale operand slot may keep the array of arrays (the VM marks
// a frame's whole operand area), but not what it held.
public class Hoard {
    static byte[][] held;

    static void fill(int count, int size) {
        held = new byte[count][];
        for (int i = 0; i < count; i++) {
            held[i] = new byte[size];
            held[i][0] = (byte) i;
            held[i][size - 1] = (byte) (i + 1);
        }
    }

    static boolean intact(int count, int size) {
        for (int i = 0; i < count; i++)
            if (held[i][0] != (byte) i || held[i][size - 1] != (byte) (i + 1)) return false;
        return true;
    }

    static void drop() {
        if (held != null)
            for (int i = 0; i < held.length; i++) held[i] = null;
        held = null;
    }

    public static void main(String[] args) {
        int megabytes = Integer.parseInt(args[0]);
        int size = Integer.parseInt(args[1]);
        int count = (int) ((((long) megabytes << 20) + size - 1) / size);
        String mode = args.length > 2 ? args[2] : "";
        int rounds = mode.equals("once") ? 1 : 2;
        for (int round = 1; round <= rounds; round++) {
            try {
                fill(count, size);
            } catch (OutOfMemoryError e) {
                if (!mode.equals("catch")) throw e;
                drop();
                System.out.println("caught ".concat(e.toString()));
                byte[] again = new byte[size];
                System.out.println(again.length == size ? "the heap serves again" : "wrong length");
                return;
            }
            System.out.println((intact(count, size) ? "held " : "lost data of ").concat(args[0])
                .concat(" MB in ").concat(String.valueOf(count)).concat(" arrays of ").concat(args[1])
                .concat(" bytes, round ").concat(String.valueOf(round)));
            drop();
        }
    }
}
