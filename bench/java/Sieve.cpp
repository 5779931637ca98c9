// A sieve of Eratosthenes, as Sieve.java.
#include <cstdio>
#include <cstdlib>
#include <vector>

// Each round sieves the numbers up to 200000 afresh, then mixes the prime count and the squared
// gaps between neighbouring primes into check.
int main(int argc, char **argv)
{
    const int limit = 200000;
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int check = 0;
    for (int r = 0; r < n; r++) {
        std::vector<int> sieve(limit + 1);
        for (int i = 2; i <= limit; i++)
            sieve[i] = 1;
        for (int i = 2; i * i <= limit; i++) {
            if (sieve[i] != 0) {
                // Smaller multiples of i have a smaller prime factor and are already cleared.
                for (int j = i * i; j <= limit; j += i)
                    sieve[j] = 0;
            }
        }
        // Starting last at 2 makes the first gap 0.
        int primes = 0, last = 2, gaps = 0;
        for (int i = 2; i <= limit; i++) {
            if (sieve[i] != 0) {
                primes++;
                gaps = (gaps + (i - last) * (i - last)) & 0x3fffffff;
                last = i;
            }
        }
        check = (check * 7 + primes + gaps + r) & 0x3fffffff;
    }
    std::printf("%d\n", check);
    return 0;
}
