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

/*
 * Sorts [lo, hi] around its middle element in three parts, less, equal and
 * greater, comparing every other element with a copy of it once: ranges
 * already in order split evenly, and many equal elements leave the
 * recursion at once rather than splitting off one at a time.  The pivot
 * itself is never compared but counted equal, so each part is smaller
 * than the range whatever the comparison answers.
 */
template <size_t Size>
static void qs_range(char *v, ptrdiff_t lo, ptrdiff_t hi, size_t es, JSComparator cmp,
                     void *arg, char *pivot, char *scratch)
{
    while (lo < hi) {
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
            qs_range<Size>(v, lo, lt - 1, es, cmp, arg, pivot, scratch);
            lo = gt + 1;
        } else {
            qs_range<Size>(v, gt + 1, hi, es, cmp, arg, pivot, scratch);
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
    if (elsize == 4)
        qs_range<4>(v, 0, hi, elsize, cmp, arg, pivot, scratch);
    else if (elsize == 16)
        qs_range<16>(v, 0, hi, elsize, cmp, arg, pivot, scratch);
    else
        qs_range<0>(v, 0, hi, elsize, cmp, arg, pivot, scratch);
    rt_free(pivot);
    return JS_TRUE;
}
