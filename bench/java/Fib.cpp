// Recursive Fibonacci, as Fib.java.
#include <cstdio>
#include <cstdlib>

// Each round adds fib(18), fib(19) or fib(20), found by plain double recursion, to a masked
// running sum.
static int fib(int k)
{
    return k < 2 ? k : fib(k - 1) + fib(k - 2);
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int sum = 0;
    for (int r = 0; r < n; r++)
        sum = (sum * 3 + fib(18 + r % 3)) & 0x3fffffff;
    std::printf("%d\n", sum);
    return 0;
}
