// Array work on a long[], a double[] and an Object[] of 20,000 elements
// each (160,000 and 80,000 bytes, so pieced): running sums kept below
// 2^53 so that the script's doubles hold them exactly, a smoothing pass
// over the doubles, and the objects reversed, rotated and summed.
// bench: size 30; test: size 2 prints 885842114
class Cell {
    int v;

    Cell(int v) {
        this.v = v;
    }
}

public class Arrays {
    static final int N = 20000;
    static final long MOD = 1000000007L;

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        long[] longs = new long[N];
        double[] doubles = new double[N];
        Object[] cells = new Object[N];
        for (int i = 0; i < N; i++)
            cells[i] = new Cell(i);
        long check = 0;
        for (int r = 0; r < n; r++) {
            for (int i = 0; i < N; i++)
                longs[i] = (long) i * 12345 + r;
            for (int i = 1; i < N; i++)
                longs[i] = (longs[i - 1] * 3 + longs[i]) % MOD;
            for (int i = 0; i < N; i++)
                doubles[i] = i * 0.5 + r;
            for (int i = 1; i < N; i++)
                doubles[i] = doubles[i] * 0.75 + doubles[i - 1] * 0.25;
            double total = 0;
            for (int i = 0; i < N; i++)
                total += doubles[i];
            for (int i = 0, j = N - 1; i < j; i++, j--) {
                Object t = cells[i];
                cells[i] = cells[j];
                cells[j] = t;
            }
            Object first = cells[0];
            System.arraycopy(cells, 1, cells, 0, N - 1);
            cells[N - 1] = first;
            long weighted = 0;
            for (int i = 0; i < N; i++)
                weighted += ((Cell) cells[i]).v * (i & 7);
            check = (check * 7 + longs[N - 1] + (long) total + weighted) % MOD;
        }
        System.out.println(check);
    }
}
