// Exceptions thrown and caught through several frames: every third call
// four frames down throws, the catch two frames up rethrows every other
// one, and main catches those; each catch takes the exception's value.
// bench: size 600; test: size 2 prints 196041447
class BenchException extends Exception {
    int code;

    BenchException(int code) {
        this.code = code;
    }
}

public class Throws {
    static int leaf(int i) throws BenchException {
        if (i % 3 == 0)
            throw new BenchException(i);
        return i;
    }

    static int inner(int i) throws BenchException {
        return leaf(i) + 1;
    }

    static int middle(int i) throws BenchException {
        try {
            return inner(i) * 2;
        } catch (BenchException e) {
            if ((e.code & 1) == 0)
                throw e;
            return e.code % 7;
        }
    }

    static int outer(int i) throws BenchException {
        return middle(i) + 3;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int sum = 0;
        for (int r = 0; r < n; r++) {
            for (int i = 0; i < 1000; i++) {
                try {
                    sum = (sum + outer(i + r)) & 0x3fffffff;
                } catch (BenchException e) {
                    sum = (sum * 3 + e.code) & 0x3fffffff;
                }
            }
        }
        System.out.println(sum);
    }
}
