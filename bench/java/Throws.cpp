// Exceptions thrown and caught through several frames, as Throws.java.
#include <cstdio>
#include <cstdlib>

// leaf throws its argument when it is a multiple of 3; otherwise the value comes back through
// inner, middle and outer. middle turns an odd code into a result and passes an even one on to
// main. So 4 gives 13, 3 gives 6, and 6 reaches main's handler.
struct BenchException {
    int code;
};

__attribute__((noinline)) static int leaf(int i)
{
    if (i % 3 == 0)
        throw BenchException{i};
    return i;
}

__attribute__((noinline)) static int inner(int i)
{
    return leaf(i) + 1;
}

__attribute__((noinline)) static int middle(int i)
{
    try {
        return inner(i) * 2;
    } catch (const BenchException &e) {
        if ((e.code & 1) == 0)
            throw;
        return e.code % 7;
    }
}

__attribute__((noinline)) static int outer(int i)
{
    return middle(i) + 3;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int sum = 0;
    for (int r = 0; r < n; r++) {
        for (int i = 0; i < 1000; i++) {
            try {
                sum = (sum + outer(i + r)) & 0x3fffffff;
            } catch (const BenchException &e) {
                sum = (sum * 3 + e.code) & 0x3fffffff;
            }
        }
    }
    std::printf("%d\n", sum);
    return 0;
}
