// prlong.cpp: the 64-bit constants and division.
#include "basert16/prlong.h"

const int64 LL_MAXINT = INT64_MAX;
const int64 LL_MININT = INT64_MIN;
const int64 LL_ZERO = 0;

void ll_udivmod(uint64 *quotient, uint64 *remainder, uint64 dividend, uint64 divisor) {
  uint64 q = divisor == 0 ? ~uint64{0} : dividend / divisor;
  uint64 r = divisor == 0 ? dividend : dividend % divisor;
  if (quotient != nullptr) *quotient = q;
  if (remainder != nullptr) *remainder = r;
}
