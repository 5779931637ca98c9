/*
 * snddiag.h: the audio player's diagnostics: traces to the debugger
 * output, the "Debug" box, and whether a file exists.
 *
 * Traces are never shown to the user.  A trace with arguments is formatted
 * into the trace text of the object that traces, 256 characters, cut
 * there whatever the arguments (a long file name shortens the line, it
 * never overruns the text).
 */
#ifndef SNDPLAY_SNDDIAG_H
#define SNDPLAY_SNDDIAG_H

#include <cstdint>

namespace snd {

class CTovString;

// The trace text of an object that traces.
class TraceText {
 public:
  // Sends the text to the debugger unchanged.
  void Trace(const char *text) const;
  // Formats with wsprintf's rules into the trace text, then sends it.
  void Tracef(const char *format, ...) __attribute__((format(printf, 2, 3)));
  const char *Last() const { return text_; }

  static constexpr int kSize = 256;

 private:
  char text_[kSize] = {};
};

// The kinds of "Debug" box: an OK box, a Yes/No box; any other kind says
// so first and then shows the text as a Yes/No box.
enum DebugBoxKind : int16_t { kDebugOk = 0, kDebugYesNo = 1 };
void DebugBox(const char *text, int16_t kind);

// Whether the file (a DOS path) can be opened for reading; it is closed
// again at once.
bool FileExists(const CTovString &path);

}  // namespace snd

#endif
