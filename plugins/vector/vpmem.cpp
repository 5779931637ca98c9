// vpmem.cpp: the player's heap over global blocks, its clock, the silent JPEG errors.
#include "vpmem.h"

#include <cstring>

#include "win16/clock.h"
#include "win16/memory.h"

namespace vp {

namespace {

[[noreturn]] void jumpToRecovery(j_common_ptr cinfo) {
  auto *errors = reinterpret_cast<JpegErrorManager *>(cinfo->err);
  std::longjmp(errors->recovery, 1);
}

void sayNothing(j_common_ptr, int) {}
void printNothing(j_common_ptr) {}
void formatNothing(j_common_ptr, char *buffer) { buffer[0] = '\0'; }
void resetNothing(j_common_ptr) {}

}  // namespace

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

uint32_t MillisecondClock() { return GetTickCount() & 0x7FFFFFFF; }

jpeg_error_mgr *JpegSilentErrors(JpegErrorManager &errors) {
  jpeg_error_mgr &m = errors.manager;
  std::memset(&m, 0, sizeof m);
  m.error_exit = jumpToRecovery;
  m.emit_message = sayNothing;
  m.output_message = printNothing;
  m.format_message = formatNothing;
  m.reset_error_mgr = resetNothing;
  return &m;
}

}  // namespace vp
