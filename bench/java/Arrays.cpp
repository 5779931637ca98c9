// Array work on long, double and object arrays, as Arrays.java.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Each round refills a long and a double array and runs a recurrence over both. It then reverses
// and rotates an array of Cell pointers and folds a figure from each part into check. The numbers
// start afresh each round, but the cell order carries over.
struct Cell {
    int v;
};

int main(int argc, char **argv)
{
    const int count = 20000;
    const long long mod = 1000000007LL;
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    std::vector<long long> longs(count);
    std::vector<double> doubles(count);
    std::vector<Cell *> cells(count);
    for (int i = 0; i < count; i++)
        cells[i] = new Cell{i};
    long long check = 0;
    for (int r = 0; r < n; r++) {
        for (int i = 0; i < count; i++)
            longs[i] = static_cast<long long>(i) * 12345 + r;
        for (int i = 1; i < count; i++)
            longs[i] = (longs[i - 1] * 3 + longs[i]) % mod;
        for (int i = 0; i < count; i++)
            doubles[i] = i * 0.5 + r;
        for (int i = 1; i < count; i++)
            doubles[i] = doubles[i] * 0.75 + doubles[i - 1] * 0.25;
        double total = 0;
        for (int i = 0; i < count; i++)
            total += doubles[i];
        for (int i = 0, j = count - 1; i < j; i++, j--) {
            Cell *t = cells[i];
            cells[i] = cells[j];
            cells[j] = t;
        }
        Cell *first = cells[0];
        // The ranges overlap, hence memmove. With the reversal above, two rounds restore the
        // order: 0 1 2 3 becomes 2 1 0 3, then 0 1 2 3 again.
        std::memmove(&cells[0], &cells[1], (count - 1) * sizeof cells[0]);
        cells[count - 1] = first;
        long long weighted = 0;
        for (int i = 0; i < count; i++)
            weighted += cells[i]->v * (i & 7);
        check = (check * 7 + longs[count - 1] + static_cast<long long>(total) + weighted) % mod;
    }
    std::printf("%lld\n", check);
    for (Cell *c : cells)
        delete c;
    return 0;
}
