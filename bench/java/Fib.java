// Recursive Fibonacci: calls and returns, nothing else.  The depth stays
// at 21 because the script engine stops at 30 nested activations.
// bench: size 800; test: size 3 prints 42564
public class Fib {
    static int fib(int k) {
        return k < 2 ? k : fib(k - 1) + fib(k - 2);
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int sum = 0;
        for (int r = 0; r < n; r++)
            sum = (sum * 3 + fib(18 + r % 3)) & 0x3fffffff;
        System.out.println(sum);
    }
}
