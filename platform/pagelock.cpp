// pagelock.cpp: page-lock counts of global memory blocks.
#include "win16/pagelock.h"

#include "win16/memory.h"

#include <map>

namespace pagelock {

// Lock counts by handle; a handle leaves the map when its count is 0.
std::map<HGLOBAL, UINT> &counts() {
  static std::map<HGLOBAL, UINT> m;
  return m;
}

// A freed block's count goes with it, so that a reused handle starts at 0.
UINT liveCount(HGLOBAL mem) {
  auto it = counts().find(mem);
  if (it == counts().end()) return 0;
  if (GlobalSize(mem) == 0) {
    counts().erase(it);
    return 0;
  }
  return it->second;
}

}  // namespace pagelock

UINT GlobalPageLock(HGLOBAL mem) {
  if (GlobalSize(mem) == 0) return 0;
  return ++pagelock::counts()[mem];
}

UINT GlobalPageUnlock(HGLOBAL mem) {
  UINT n = pagelock::liveCount(mem);
  if (n == 0) return 0;
  if (--n == 0) pagelock::counts().erase(mem);
  else pagelock::counts()[mem] = n;
  return n;
}

UINT w16_PageLockCount(HGLOBAL mem) { return pagelock::liveCount(mem); }

DWORD w16_PageLocksHeld(void) {
  DWORD sum = 0;
  for (auto it = pagelock::counts().begin(); it != pagelock::counts().end();) {
    if (GlobalSize(it->first) == 0) {
      it = pagelock::counts().erase(it);
      continue;
    }
    sum += it->second;
    ++it;
  }
  return sum;
}
