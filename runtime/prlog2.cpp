// prlog2.cpp: ceiling logarithm.
#include "basert16/prlog2.h"

// Adds one to the highest set bit's index unless x is a power of two: 5 and 8 both give 3.
intn PR_CeilingLog2(uint32 x) {
  if (x == 0) return -1;
  intn highest = static_cast<intn>(31 - __builtin_clz(x));
  return static_cast<intn>(highest + ((x & (x - 1)) != 0 ? 1 : 0));
}
