package vk;

/**
 * Code shapes ecj writes at target 1.1 that the verifier must accept:
 * finally blocks (jsr/ret), nested ones, synchronized blocks, loops and
 * switches inside them, constructors with handlers, long and double
 * locals live across subroutines.
 */
public class Flows {
    private int count;
    private Object held;

    public Flows() {
        super();
        try {
            count = Integer.toString(count).length();
        } catch (RuntimeException e) {
            count = -1;
        } finally {
            held = this;
        }
    }

    public Flows(int start) {
        this();
        try {
            count += start;
        } finally {
            count++;
        }
    }

    public int finallyReturns(int a) {
        try {
            if (a > 3) return a;
            a = a * 2;
        } finally {
            count++;
        }
        return a;
    }

    public long nested(long x, double d) {
        long total = x;
        try {
            try {
                total += (long) d;
                if (total < 0) throw new RuntimeException("negative");
            } finally {
                total ^= 5;
                try {
                    total++;
                } finally {
                    d = d + 1.5;
                }
            }
        } catch (RuntimeException e) {
            total = -total;
        } finally {
            count += (int) d;
        }
        return total;
    }

    public synchronized String guarded(Object lock, String[] texts) {
        String out = "";
        synchronized (lock) {
            for (int i = 0; i < texts.length; i++) {
                synchronized (texts) {
                    switch (texts[i].length()) {
                        case 0: continue;
                        case 1: out = out.concat("1"); break;
                        case 200: out = out.concat("long"); break;
                        default: out = out.concat(texts[i]);
                    }
                }
            }
        }
        return out;
    }

    public Object pick(boolean first, String s, Integer n) {
        Object o = first ? (Object) s : (Object) n;
        Object[] many = new String[] {s};
        many[0] = o;
        int[][] grid = new int[3][4];
        grid[1] = new int[2];
        return o == null ? (Object) grid : (Object) many;
    }

    public static int loops(int[] values) {
        int sum = 0;
        for (int i = 0; i < values.length; i++) {
            try {
                while (values[i] > 0) {
                    try {
                        sum += values[i]--;
                        if (sum > 1000) break;
                    } finally {
                        sum ^= 1;
                    }
                }
            } catch (IndexOutOfBoundsException e) {
                return -1;
            }
        }
        return sum;
    }
}
