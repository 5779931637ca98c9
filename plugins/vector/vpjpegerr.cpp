// vpjpegerr.cpp: the silent JPEG error manager.
#include "vpjpegerr.h"

#include <cstring>

namespace vp {

namespace {

[[noreturn]] void jumpToRecovery(j_common_ptr cinfo) {
  auto *errors = reinterpret_cast<JpegErrorManager *>(cinfo->err);
  // The 1 is what setjmp returns after the jump, which tells the recovery from its first return of
  // 0.
  std::longjmp(errors->recovery, 1);
}

void sayNothing(j_common_ptr, int) {}
void printNothing(j_common_ptr) {}
void formatNothing(j_common_ptr, char *buffer) { buffer[0] = '\0'; }
void resetNothing(j_common_ptr) {}

}  // namespace

jpeg_error_mgr *JpegSilentErrors(JpegErrorManager &errors) {
  jpeg_error_mgr &m = errors.manager;
  // The clearing comes first, or it would wipe the handlers set below; recovery lies outside the
  // cleared record and is kept.
  std::memset(&m, 0, sizeof m);
  m.error_exit = jumpToRecovery;
  m.emit_message = sayNothing;
  m.output_message = printNothing;
  m.format_message = formatNothing;
  m.reset_error_mgr = resetNothing;
  return &m;
}

}  // namespace vp
