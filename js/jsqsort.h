/*
 * jsqsort.h: the general vector sort (the Array class's sort, the
 * decompiler's case tables).
 *
 * Sorts nel elements of elsize bytes in place (quicksort, a heapsort for
 * ranges it fails to split; not stable) by cmp's sign; false only when the
 * pivot's scratch element cannot be allocated (unreported).  Every scan is
 * bounded by the range and the calls of cmp by a multiple of n log n, so a
 * comparison that contradicts itself leaves some order, soon, never a read
 * outside the vector.
 */
#ifndef ECMAVM16_JSQSORT_H
#define ECMAVM16_JSQSORT_H

#include "jsprvtd.h"

typedef int (*JSComparator)(const void *a, const void *b, void *arg);
JS_FRIEND_API(JSBool) js_QuickSort(void *vec, size_t nel, size_t elsize, JSComparator cmp,
                                   void *arg);

#endif
