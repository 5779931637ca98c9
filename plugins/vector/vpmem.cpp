// vpmem.cpp: the player's heap over global blocks and its clock.
#include "vpmem.h"

#include "win16/memory.h"
#include "win16/mmtime.h"

namespace vp {

void *MemAlloc(uint32_t size) {
  HGLOBAL handle = GlobalAlloc(GMEM_FIXED, size);
  if (handle == 0) return nullptr;
  void *block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

void MemFree(void *block) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
}

uint32_t MillisecondClock() { return timeGetTime() & 0x7FFFFFFF; }

}  // namespace vp
