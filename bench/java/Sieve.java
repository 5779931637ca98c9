// A sieve of Eratosthenes over 200,000 numbers in an int array (800,000
// bytes, so pieced), counting the primes and summing the gaps.
// bench: size 8; test: size 1 prints 3615097
public class Sieve {
    static final int LIMIT = 200000;

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int check = 0;
        for (int r = 0; r < n; r++) {
            int[] sieve = new int[LIMIT + 1];
            for (int i = 2; i <= LIMIT; i++)
                sieve[i] = 1;
            for (int i = 2; i * i <= LIMIT; i++) {
                if (sieve[i] != 0) {
                    for (int j = i * i; j <= LIMIT; j += i)
                        sieve[j] = 0;
                }
            }
            int primes = 0, last = 2, gaps = 0;
            for (int i = 2; i <= LIMIT; i++) {
                if (sieve[i] != 0) {
                    primes++;
                    gaps = (gaps + (i - last) * (i - last)) & 0x3fffffff;
                    last = i;
                }
            }
            check = (check * 7 + primes + gaps + r) & 0x3fffffff;
        }
        System.out.println(check);
    }
}
