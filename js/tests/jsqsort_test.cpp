// The general vector sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "jsqsort.h"

// js_QuickSort on raw vectors of other element sizes, with a comparison
// that contradicts itself: no access outside the vector (the sanitizer
// build checks), every element kept.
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
    std::vector<uint32> v = {5, 3, 9, 1, 1, 7};
    auto ascending = [](const void *a, const void *b, void *) {
        uint32 x = *(const uint32 *)a, y = *(const uint32 *)b;
        return (x > y) - (x < y);
    };
    ASSERT_TRUE(js_QuickSort(v.data(), v.size(), sizeof(uint32), ascending, nullptr));
    EXPECT_EQ(v, (std::vector<uint32>{1, 1, 3, 5, 7, 9}));
}
