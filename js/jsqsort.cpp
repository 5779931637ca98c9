/*
 * jsqsort.cpp: the general vector sort.
 */
#include "jsqsort.h"

#include <string.h>

#include <basert16/prhost.h>

static void qs_range(char *v, ptrdiff_t lo, ptrdiff_t hi, size_t es, JSComparator cmp,
                     void *arg, void *pivot)
{
    while (lo < hi) {
        /* The middle element is the pivot, moved to lo first: ranges that
         * are already in order (or reversed) split evenly. */
        ptrdiff_t mid = lo + (hi - lo) / 2;
        memcpy(pivot, v + mid * es, es);
        memmove(v + mid * es, v + lo * es, es);
        memcpy(v + lo * es, pivot, es);
        ptrdiff_t i = lo, j = hi;
        while (i < j) {
            while (i < j && cmp(v + j * es, pivot, arg) > 0)
                j--;
            memmove(v + i * es, v + j * es, es);
            while (i < j && cmp(v + i * es, pivot, arg) <= 0)
                i++;
            memmove(v + j * es, v + i * es, es);
        }
        memcpy(v + i * es, pivot, es);
        /* The smaller side recursively, the larger one by the loop: the
         * recursion depth stays logarithmic. */
        if (i - lo < hi - i) {
            qs_range(v, lo, i - 1, es, cmp, arg, pivot);
            lo = i + 1;
        } else {
            qs_range(v, i + 1, hi, es, cmp, arg, pivot);
            hi = i - 1;
        }
    }
}

JSBool js_QuickSort(void *vec, size_t nel, size_t elsize, JSComparator cmp, void *arg)
{
    void *pivot = rt_malloc(elsize);
    if (!pivot)
        return JS_FALSE;
    qs_range((char *)vec, 0, (ptrdiff_t)nel - 1, elsize, cmp, arg, pivot);
    rt_free(pivot);
    return JS_TRUE;
}
