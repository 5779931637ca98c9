/*
 * Checks the base-two logarithm, rounded up, at powers of two, their neighbours, zero and the
 * 32-bit maximum.
 */
#include "basert16/prlog2.h"

#include <gtest/gtest.h>

TEST(CeilingLog2, PowersAndNeighbours) {
  const struct { uint32 x; intn log; } cases[] = {
      {0, -1}, {1, 0}, {2, 1}, {3, 2}, {4096, 12}, {4097, 13},
      {0x80000000u, 31}, {0x80000001u, 32}, {0xFFFFFFFFu, 32}};
  for (const auto &c : cases) EXPECT_EQ(PR_CeilingLog2(c.x), c.log) << c.x;
}
