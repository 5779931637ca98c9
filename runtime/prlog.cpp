// prlog.cpp: log modules configured by PRLOG, synchronous and buffered
// output.
#include "basert16/prlog.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "basert16/prthread.h"
#include "win16/dosfile.h"
#include "printernal.h"

namespace {

constexpr uint16 kBufferSize = 16384;
constexpr size_t kLineSize = 400;
constexpr size_t kPartMax = 64;  // longest run of each part of a PRLOG pair
constexpr INT16 kStandardError = 2;
constexpr UINT kLogFileMode = 0644;  // octal, as the C library takes it

const char *const kLevelNames[] = {"none", "stdout", "error", "warn", "debug"};

struct LogOutput {
  INT16 handle = kStandardError;
  bool synchronous = true;
  char *buffer = nullptr;  // kBufferSize bytes, only in buffered mode
  uint16 fill = 0;
  bool fileSetUp = false;
};
LogOutput g_out;

bool buffered() { return !g_out.synchronous && g_out.buffer != nullptr; }

void diagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));
void diagnostic(const char *format, ...) {
  FILE *stream = _PR_DiagnosticStream();
  if (stream == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stream, format, args);
  va_end(args);
}

void writeOut(const char *text, size_t length) {
  if (length > 0) dos_write(g_out.handle, text, static_cast<UINT>(length));
}

void flushBuffer() {
  writeOut(g_out.buffer, g_out.fill);
  g_out.fill = 0;
}

// Writes a piece of a line at once, or appends it to the buffer (writing
// the buffer out first when the piece doesn't fit).
void emit(const char *text, size_t length) {
  if (!buffered()) {
    writeOut(text, length);
    return;
  }
  if (g_out.fill + length > kBufferSize) flushBuffer();
  std::memcpy(g_out.buffer + g_out.fill, text, length);
  g_out.fill = static_cast<uint16>(g_out.fill + length);
}

// --- PRLOG ---

// One name and value of PRLOG, each at most 64 characters.
struct Pair {
  char name[kPartMax + 1];
  char value[kPartMax + 1];
};

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' '; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isAssign(char c) { return c == ':' || c == '=' || c == ' '; }
bool isValueChar(char c) {
  return isNameChar(c) || c == '/' || c == '\\' || c == ':' || c == '.';
}

// Takes at most kPartMax characters of a class from *p; how many.
size_t take(const char **p, bool (*in)(char), char *out) {
  size_t n = 0;
  while (n < kPartMax && (*p)[n] != '\0' && in((*p)[n])) {
    if (out != nullptr) out[n] = (*p)[n];
    ++n;
  }
  if (out != nullptr) out[n] = '\0';
  *p += n;
  return n;
}

// Reads the next pair at *p.  False at the end of the text, or when the
// pair can't be read (said on the diagnostic stream, and the walk ends).
bool nextPair(const char **p, Pair *pair) {
  take(p, isSeparator, nullptr);
  if (**p == '\0') return false;
  if (take(p, isNameChar, pair->name) == 0) {
    diagnostic("PRLOG: Can't parse name %s\n", *p);
    return false;
  }
  while (std::isspace(static_cast<unsigned char>(**p))) ++*p;
  if (take(p, isAssign, nullptr) == 0 || take(p, isValueChar, pair->value) == 0) {
    diagnostic("PRLOG: Can't parse value for %s: %s\n", pair->name, *p);
    return false;
  }
  take(p, isSeparator, nullptr);
  return true;
}

int16 levelOf(const char *value) {
  int n = std::atoi(value);
  if (n >= PR_LOG_STDOUT && n <= PR_LOG_DEBUG) return static_cast<int16>(n);
  struct Word {
    const char *shortForm, *longForm;
    int16 level;
  };
  static const Word kWords[] = {{"out", "stdout", PR_LOG_STDOUT},
                                {"err", "error", PR_LOG_ERROR},
                                {"wrn", "warn", PR_LOG_WARN},
                                {"dbg", "debug", PR_LOG_DEBUG}};
  for (const Word &w : kWords)
    if (strcasecmp(value, w.shortForm) == 0 || strcasecmp(value, w.longForm) == 0) return w.level;
  return PR_LOG_NONE;
}

const char *levelName(intn level) {
  return level >= 0 && level <= PR_LOG_DEBUG ? kLevelNames[level] : "?";
}

// Opens the named log file in place of the current one; false (said on the
// standard error handle) when it can't be made.
bool openLogFile(const char *path) {
  INT16 h = dos_open(path, DOS_O_CREAT | DOS_O_TRUNC | DOS_O_WRONLY | DOS_O_BINARY, kLogFileMode);
  if (h < 0) {
    char text[kLineSize];
    std::snprintf(text, sizeof text, "PRLOG: unable to create log file \"%s\"\n", path);
    dos_write(kStandardError, text, static_cast<UINT>(std::strlen(text)));
    return false;
  }
  if (g_out.handle != kStandardError) dos_close(g_out.handle);
  g_out.handle = h;
  diagnostic("PRLOG: Logging to \"%s\"\n", path);
  return true;
}

// The file and sync settings, once, at the first module set-up.
void setUpOutput(const char *setting) {
  g_out.fileSetUp = true;
  if (setting == nullptr || *setting == '\0') return;
  Pair pair;
  for (const char *p = setting; nextPair(&p, &pair);) {
    if (strcasecmp(pair.name, "file") == 0) {
      if (!openLogFile(pair.value)) return;
    } else if (strcasecmp(pair.name, "sync") == 0) {
      g_out.synchronous = std::atoi(pair.value) != 0;
      diagnostic("PRLOG: Logging is %ssynchronous\n", g_out.synchronous ? "" : "a");
    }
  }
  if (!g_out.synchronous && g_out.buffer == nullptr)
    g_out.buffer = static_cast<char *>(rt_malloc(kBufferSize));
}

}  // namespace

void PR_LogInit(PRLogModule *module) {
  if (module == nullptr || module->depth >= 0) return;
  const char *setting = rt_getenv("PRLOG");
  if (!g_out.fileSetUp) setUpOutput(setting);
  module->level = PR_LOG_NONE;
  if (setting == nullptr || *setting == '\0') return;  // tried again at the next line
  Pair pair;
  for (const char *p = setting; nextPair(&p, &pair);) {
    if (module->name != nullptr && strcasecmp(pair.name, module->name) == 0) {
      module->level = levelOf(pair.value);
      break;
    }
  }
  if (module->level != PR_LOG_NONE)
    diagnostic("PRLOG: Enabling %s %s logs\n", module->name, levelName(module->level));
  else
    diagnostic("PRLOG: Disabling %s logs\n", module->name != nullptr ? module->name : "");
  module->depth = 0;
}

intn PR_LogEnter(PRLogModule *module, intn level, intn depthChange) {
  if (module == nullptr) return PR_LOG_SKIP;
  PRThread *me = PR_CurrentThread();
  const char *thread = me != nullptr && me->name != nullptr ? me->name : "main";
  if (module->depth < 0) PR_LogInit(module);
  if (module->level < level) return PR_LOG_SKIP;

  char header[kLineSize];
  std::snprintf(header, sizeof header, "%s %s %s%s", thread, module->name, levelName(level),
                depthChange == 0 ? ":\t" : depthChange < 0 ? "<\t" : ">\t");
  intn printed = static_cast<intn>(module->depth + (depthChange > 0 ? depthChange : 0));
  if (module->depth >= 0) module->depth = static_cast<int16>(module->depth + depthChange);
  size_t length = std::strlen(header);
  if (printed > 1)
    length += static_cast<size_t>(std::snprintf(header + length, sizeof header - length, "%-2d", printed));
  for (intn bar = 2; bar < printed && length + 2 < sizeof header; ++bar) {
    std::memcpy(header + length, "| ", 3);
    length += 2;
  }

  if (!buffered()) {
    writeOut(header, length);
    return 0;
  }
  intn token = _PR_IntsOff();
  emit(header, length);
  return token;
}

intn PR_LogPrint(const char *format, ...) {
  if (format == nullptr) return 0;
  char text[kLineSize];
  va_list args;
  va_start(args, format);
  uintn length = PR_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  emit(text, length);
  return static_cast<intn>(length);
}

void PR_LogExit(intn token, const char *file, intn line) {
  if (token == PR_LOG_SKIP) return;
  char text[kLineSize];
  std::snprintf(text, sizeof text, "\t[%s:%d]\n", file != nullptr ? file : "", line);
  emit(text, std::strlen(text));
  if (buffered()) _PR_IntsOn(token, PR_FALSE);
}

void PR_LogFlush(void) {
  intn previous = _PR_IntsOff();
  if (g_out.buffer != nullptr && g_out.fill > 0) flushBuffer();
  _PR_IntsOn(previous, PR_FALSE);
}
