/*
 * prlog2.h: base-2 logarithms used for table and alignment sizes.
 */
#ifndef BASERT16_PRLOG2_H
#define BASERT16_PRLOG2_H

#include "basert16/prtypes.h"

/* The smallest n with 2^n >= x; -1 for 0. */
PR_PUBLIC_API(intn) PR_CeilingLog2(uint32 x);

#endif
