// The general vector sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "jsqsort.h"

// js_QuickSort on raw vectors of other element sizes, with a comparison
// that contradicts itself: no access outside the vector (the sanitizer
// build checks), every element kept, and an end.
struct Wide {
    uint32 key;
    char pad[9];
};

TEST(QuickSort, ContradictoryComparisonsStayInsideTheVector)
{
    std::mt19937 rng(5);
    auto random_sign = [](const void *, const void *, void *arg) {
        return (int)((*(std::mt19937 *)arg)() % 3) - 1;
    };
    for (int trial = 0; trial < 300; trial++) {
        std::vector<Wide> v(trial % 70);
        for (size_t i = 0; i < v.size(); i++)
            v[i].key = (uint32)i;
        ASSERT_TRUE(js_QuickSort(v.data(), v.size(), sizeof(Wide), random_sign, &rng));
        std::vector<uint32> keys;
        for (const Wide &w : v)
            keys.push_back(w.key);
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); i++)
            ASSERT_EQ(keys[i], i);
    }
    // A comparison that always answers "less" or always "greater" puts
    // every element on one side of each pivot: the sort still ends, after a
    // number of comparisons near n log n (n squared would be 8,000,000).
    for (int answer : {-1, 1}) {
        struct Constant {
            int answer;
            size_t calls;
        } constant = {answer, 0};
        std::vector<uint32> v(4000);
        for (size_t i = 0; i < v.size(); i++)
            v[i] = (uint32)i;
        auto answering = [](const void *, const void *, void *arg) {
            ((Constant *)arg)->calls++;
            return ((Constant *)arg)->answer;
        };
        ASSERT_TRUE(js_QuickSort(v.data(), v.size(), sizeof(uint32), answering, &constant));
        EXPECT_LE(constant.calls, 64 * v.size()) << answer;
        std::sort(v.begin(), v.end());
        for (size_t i = 0; i < v.size(); i++)
            ASSERT_EQ(v[i], i) << answer;
    }
    std::vector<uint32> v = {5, 3, 9, 1, 1, 7};
    auto ascending = [](const void *a, const void *b, void *) {
        uint32 x = *(const uint32 *)a, y = *(const uint32 *)b;
        return (x > y) - (x < y);
    };
    ASSERT_TRUE(js_QuickSort(v.data(), v.size(), sizeof(uint32), ascending, nullptr));
    EXPECT_EQ(v, (std::vector<uint32>{1, 1, 3, 5, 7, 9}));
}

// Elements that compare equal leave a partition together: a vector of few
// distinct values sorts with a number of comparisons near n log n (of the
// distinct values), not near n squared, and comes out in order, for each
// element size the sort moves by stores and for another.
template <typename T>
static void SortFewDistinct(size_t n, uint32 distinct, size_t *comparisons)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; i++)
        v[i].key = (uint32)((i * 7919) % distinct);
    *comparisons = 0;
    auto counting = [](const void *a, const void *b, void *arg) {
        ++*(size_t *)arg;
        uint32 x = ((const T *)a)->key, y = ((const T *)b)->key;
        return x < y ? -1 : x > y;
    };
    ASSERT_TRUE(js_QuickSort(v.data(), n, sizeof(T), counting, comparisons));
    for (size_t i = 1; i < n; i++)
        ASSERT_LE(v[i - 1].key, v[i].key) << i;
}

struct Word {
    uint32 key;
};
struct Quad {
    uint32 key, pad[3];
};
struct Triple {
    uint32 key, pad[2];
};
static_assert(sizeof(Word) == 4 && sizeof(Quad) == 16 && sizeof(Triple) == 12,
              "the two sizes moved by stores and one moved by the C library");

TEST(QuickSort, EqualElementsSplitOffTogether)
{
    const size_t n = 20000;
    const struct {
        uint32 distinct;
        size_t most;  /* comparisons allowed: a small multiple of n log2 d */
    } rows[] = {{1, n}, {2, 3 * n}, {97, 12 * n}, {20000, 40 * n}};
    for (const auto &r : rows) {
        size_t words, quads, triples;
        SortFewDistinct<Word>(n, r.distinct, &words);
        SortFewDistinct<Quad>(n, r.distinct, &quads);
        SortFewDistinct<Triple>(n, r.distinct, &triples);
        EXPECT_LE(words, r.most) << r.distinct;
        EXPECT_EQ(quads, words) << r.distinct;
        EXPECT_EQ(triples, words) << r.distinct;
    }
}
