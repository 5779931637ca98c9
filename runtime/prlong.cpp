// prlong.cpp: the 64-bit constants and division.
#include "basert16/prlong.h"

#include "basert16/prprf.h"

// Holds the 64-bit limits and zero, and does unsigned division and number-to-text conversion for
// 64-bit values.
const int64 LL_MAXINT = INT64_MAX;
const int64 LL_MININT = INT64_MIN;
const int64 LL_ZERO = 0;

void ll_udivmod(uint64 *quotient, uint64 *remainder, uint64 dividend, uint64 divisor) {
  // A zero divisor does not trap: the quotient becomes all ones and the remainder the dividend.
  uint64 q = divisor == 0 ? ~uint64{0} : dividend / divisor;
  uint64 r = divisor == 0 ? dividend : dividend % divisor;
  if (quotient != nullptr) *quotient = q;
  if (remainder != nullptr) *remainder = r;
}

char *LL_TO_S(int64 value, intn radix, char *buffer, uintn length) {
  if (buffer == nullptr) return nullptr;
  // Radix -10 means unsigned decimal; any radix not listed prints as signed decimal.
  const char *format = radix == 8 ? "%llo" : radix == 16 ? "%llx" : radix == -10 ? "%llu" : "%lld";
  PR_snprintf(buffer, length, format, value);
  return buffer;
}
