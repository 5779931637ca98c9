/*
 * jsqsort.cpp: the general vector sort.
 */
#include "jsqsort.h"

#include <string.h>

#include <basert16/prhost.h>

/* Moves one element: a word or four (the sort of values and of indexes,
 * and of the default order's keys) by stores, any other size by the C
 * library. */
template <size_t Size>
static inline void qs_move(char *to, const char *from, size_t es)
{
    if (Size)
        memcpy(to, from, Size);
    else
        memmove(to, from, es);
}

template <size_t Size>
static inline void qs_swap(char *a, char *b, size_t es, char *scratch)
{
    qs_move<Size>(scratch, a, es);
    qs_move<Size>(a, b, es);
    qs_move<Size>(b, scratch, es);
}

/* Moves the element at root down the heap of n elements at base until
 * neither child is greater. */
template <size_t Size>
static void qs_sift_down(char *base, size_t root, size_t n, size_t es, JSComparator cmp,
                         void *arg, char *scratch)
{
    for (size_t child; (child = 2 * root + 1) < n; root = child) {
        if (child + 1 < n && cmp(base + child * es, base + (child + 1) * es, arg) < 0)
            child++;
        if (cmp(base + root * es, base + child * es, arg) >= 0)
            return;
        qs_swap<Size>(base + root * es, base + child * es, es, scratch);
    }
}

/* Heapsort of [lo, hi]: a bounded number of comparisons whatever they
 * answer, for ranges the partitions fail to shrink. */
template <size_t Size>
static void qs_heap_sort(char *v, ptrdiff_t lo, ptrdiff_t hi, size_t es, JSComparator cmp,
                         void *arg, char *scratch)
{
    char *base = v + lo * es;
    size_t n = (size_t)(hi - lo + 1);
    for (size_t i = n / 2; i-- > 0;)
        qs_sift_down<Size>(base, i, n, es, cmp, arg, scratch);
    for (size_t end = n - 1; end > 0; end--) {
        qs_swap<Size>(base, base + end * es, es, scratch);
        qs_sift_down<Size>(base, 0, end, es, cmp, arg, scratch);
    }
}

/*
 * Sorts [lo, hi] around its middle element in three parts, less, equal and
 * greater, comparing every other element with a copy of it once: ranges
 * already in order split evenly, and many equal elements leave the
 * recursion at once rather than splitting off one at a time.  The pivot
 * itself is never compared but counted equal, so each part is smaller
 * than the range whatever the comparison answers.  After depth splits
 * the rest goes to the heapsort: a comparison that puts every element on
 * one side (one that always answers "greater") costs n log n calls, not
 * n squared.
 */
template <size_t Size>
static void qs_range(char *v, ptrdiff_t lo, ptrdiff_t hi, size_t es, JSComparator cmp,
                     void *arg, char *pivot, char *scratch, uintn depth)
{
    while (lo < hi) {
        if (depth-- == 0) {
            qs_heap_sort<Size>(v, lo, hi, es, cmp, arg, scratch);
            return;
        }
        qs_swap<Size>(v + lo * es, v + (lo + (hi - lo) / 2) * es, es, scratch);
        qs_move<Size>(pivot, v + lo * es, es);
        /* [lo, lt) less, [lt, i) equal (the pivot first), (gt, hi] greater. */
        ptrdiff_t lt = lo, i = lo + 1, gt = hi;
        while (i <= gt) {
            int c = cmp(v + i * es, pivot, arg);
            if (c < 0)
                qs_swap<Size>(v + lt++ * es, v + i++ * es, es, scratch);
            else if (c > 0)
                qs_swap<Size>(v + i * es, v + gt-- * es, es, scratch);
            else
                i++;
        }
        /* The smaller side recursively, the larger one by the loop: the
         * recursion depth stays logarithmic. */
        if (lt - lo < hi - gt) {
            qs_range<Size>(v, lo, lt - 1, es, cmp, arg, pivot, scratch, depth);
            lo = gt + 1;
        } else {
            qs_range<Size>(v, gt + 1, hi, es, cmp, arg, pivot, scratch, depth);
            hi = lt - 1;
        }
    }
}

JSBool js_QuickSort(void *vec, size_t nel, size_t elsize, JSComparator cmp, void *arg)
{
    char *pivot = (char *)rt_malloc(2 * elsize);
    if (!pivot)
        return JS_FALSE;
    char *scratch = pivot + elsize;
    char *v = (char *)vec;
    ptrdiff_t hi = (ptrdiff_t)nel - 1;
    /* Twice the splits that halving would take. */
    uintn depth = 0;
    for (size_t n = nel; n > 1; n >>= 1)
        depth += 2;
    if (elsize == 4)
        qs_range<4>(v, 0, hi, elsize, cmp, arg, pivot, scratch, depth);
    else if (elsize == 16)
        qs_range<16>(v, 0, hi, elsize, cmp, arg, pivot, scratch, depth);
    else
        qs_range<0>(v, 0, hi, elsize, cmp, arg, pivot, scratch, depth);
    rt_free(pivot);
    return JS_TRUE;
}
