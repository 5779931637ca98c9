// pagelock.cpp: page-lock counts of global memory blocks.
#include "win16/pagelock.h"

#include "w16pagelock.h"
#include "win16/memory.h"

#include <map>

namespace pagelock {

// Counts by handle; a handle leaves the map when its count is 0 or its
// block is freed.
std::map<HGLOBAL, UINT> &counts() {
  static std::map<HGLOBAL, UINT> m;
  return m;
}

void forget(HGLOBAL mem) { counts().erase(mem); }

}  // namespace pagelock

UINT GlobalPageLock(HGLOBAL mem) {
  if (GlobalSize(mem) == 0) return 0;
  return ++pagelock::counts()[mem];
}

UINT GlobalPageUnlock(HGLOBAL mem) {
  auto it = pagelock::counts().find(mem);
  if (it == pagelock::counts().end()) return 0;
  const UINT n = --it->second;
  if (n == 0) pagelock::counts().erase(it);
  return n;
}

UINT w16_PageLockCount(HGLOBAL mem) {
  auto it = pagelock::counts().find(mem);
  return it == pagelock::counts().end() ? 0 : it->second;
}

DWORD w16_PageLocksHeld(void) {
  DWORD sum = 0;
  for (const auto &[mem, n] : pagelock::counts()) sum += n;
  return sum;
}
