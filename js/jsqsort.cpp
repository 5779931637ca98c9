/*
 * jsqsort.cpp: the general vector sort.
 */
#include "jsqsort.h"

#include <string.h>

#include <basert16/prhost.h>

/* Moves one element: a word as one store (the sort of values and of
 * indexes), any other size by the C library. */
template <size_t Size>
static inline void qs_move(char *to, const char *from, size_t es)
{
    if (Size)
        memcpy(to, from, Size);
    else
        memmove(to, from, es);
}

template <size_t Size>
static void qs_range(char *v, ptrdiff_t lo, ptrdiff_t hi, size_t es, JSComparator cmp,
                     void *arg, char *pivot)
{
    while (lo < hi) {
        /* The middle element is the pivot, moved to lo first: ranges that
         * are already in order (or reversed) split evenly. */
        ptrdiff_t mid = lo + (hi - lo) / 2;
        qs_move<Size>(pivot, v + mid * es, es);
        qs_move<Size>(v + mid * es, v + lo * es, es);
        qs_move<Size>(v + lo * es, pivot, es);
        ptrdiff_t i = lo, j = hi;
        while (i < j) {
            while (i < j && cmp(v + j * es, pivot, arg) > 0)
                j--;
            qs_move<Size>(v + i * es, v + j * es, es);
            while (i < j && cmp(v + i * es, pivot, arg) <= 0)
                i++;
            qs_move<Size>(v + j * es, v + i * es, es);
        }
        qs_move<Size>(v + i * es, pivot, es);
        /* The smaller side recursively, the larger one by the loop: the
         * recursion depth stays logarithmic. */
        if (i - lo < hi - i) {
            qs_range<Size>(v, lo, i - 1, es, cmp, arg, pivot);
            lo = i + 1;
        } else {
            qs_range<Size>(v, i + 1, hi, es, cmp, arg, pivot);
            hi = i - 1;
        }
    }
}

JSBool js_QuickSort(void *vec, size_t nel, size_t elsize, JSComparator cmp, void *arg)
{
    char *pivot = (char *)rt_malloc(elsize);
    if (!pivot)
        return JS_FALSE;
    if (elsize == sizeof(uint32))
        qs_range<sizeof(uint32)>((char *)vec, 0, (ptrdiff_t)nel - 1, elsize, cmp, arg, pivot);
    else
        qs_range<0>((char *)vec, 0, (ptrdiff_t)nel - 1, elsize, cmp, arg, pivot);
    rt_free(pivot);
    return JS_TRUE;
}
