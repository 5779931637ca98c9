// snddiag.cpp: traces, the "Debug" box and the file test.
#include "snddiag.h"

#include <cstdarg>
#include <cstring>

#include "sndstr.h"
#include "win16/debug.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"
#include "win16/wsprintf.h"

namespace snd {

// Leaves text_ alone, so Last still returns the latest Tracef line.
void TraceText::Trace(const char *text) const { OutputDebugString(text); }

void TraceText::Tracef(const char *format, ...) {
  char whole[W16_WSPRINTF_MAX];
  va_list arguments;
  va_start(arguments, format);
  wvsprintf(whole, format, arguments);
  va_end(arguments);
  // A line of 300 characters keeps its first 255. strncpy writes no terminator when it cuts, so
  // the next line adds one.
  std::strncpy(text_, whole, kSize - 1);
  text_[kSize - 1] = '\0';
  OutputDebugString(text_);
}

void DebugBox(const char *text, int16_t kind) {
  constexpr UINT kStyle = MB_TASKMODAL;
  if (kind == kDebugOk) {
    MessageBox(0, text, "Debug", kStyle | MB_OK);
  } else if (kind == kDebugYesNo) {
    MessageBox(0, text, "Debug", kStyle | MB_YESNO);
  } else {
    MessageBox(0, "Unknown Debug Box Control!\nMessage follows in YES/NO format", "Debug", kStyle | MB_OK);
    MessageBox(0, text, "Debug", kStyle | MB_YESNO);
  }
}

// Existence is judged by opening, so a file that is there but cannot be opened counts as missing.
// Zero passes as a valid handle; only negative results are failures.
bool FileExists(const CTovString &path) {
  INT16 handle = dos_open(path.Text(), DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (handle < 0) return false;
  dos_close(handle);
  return true;
}

}  // namespace snd
