// jscommand.cpp: `corvane js`, the script runner.
#include "jscommand.h"
#include "bridgehost.h"
#include "javacmd.h"
#include "runtime.h"
#include "usage.h"

#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsfriend.h>
#include <ecmavm16/jsjava.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// UTF-8 text to UTF-16 code units; a byte that starts no valid sequence
// becomes U+FFFD.
std::u16string DecodeUtf8(const std::string &in) {
  std::u16string out;
  size_t i = 0, n = in.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      len = 4;
    } else {
      out.push_back(0xFFFD);
      i++;
      continue;
    }
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; k++) {
      unsigned char c = static_cast<unsigned char>(in[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      i++;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

void AppendUtf8(std::string &out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const jschar *s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i++) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The engine's 8-bit texts hold the low bytes of its characters.
std::string Latin1ToUtf8(const char *s) {
  std::string out;
  for (; *s; s++) AppendUtf8(out, static_cast<unsigned char>(*s));
  return out;
}

std::string StringToUtf8(JSString *str) {
  return EncodeUtf8(JS_GetStringChars(str), JS_GetStringLength(str));
}

void Reporter(JSContext *, const char *message, JSErrorReport *report) {
  std::string text = Latin1ToUtf8(message);
  if (report && report->filename)
    std::fprintf(stderr, "%s:%u: %s\n", report->filename, static_cast<unsigned>(report->lineno),
                 text.c_str());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

// print(...): the arguments' string forms, one space apart, then LF.
JSBool Print(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *) {
  std::string line;
  for (uintn i = 0; i < argc; i++) {
    JSString *str = JS_ValueToString(cx, argv[i]);
    if (!str) return JS_FALSE;
    argv[i] = STRING_TO_JSVAL(str);
    if (i) line.push_back(' ');
    line += StringToUtf8(str);
  }
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  return JS_TRUE;
}

JSClass global_class = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

// One script to run: its name for reports, its text, and whether a
// result other than undefined is printed.
struct Source {
  std::string name;
  std::u16string text;
  bool printResult;
};

struct Options {
  JSVersion version = JSVERSION_DEFAULT;
  std::vector<std::string> texts;
  std::vector<std::string> files;
  bool java = false;              // --java: scripts may reach Java
  const char *classPath = nullptr; // -classpath PATH, after the class library
};

bool ParseVersion(const char *arg, JSVersion *version) {
  static const int kVersions[] = {0, 100, 110, 120, 130};
  for (int v : kVersions) {
    if (std::to_string(v) == arg) {
      *version = static_cast<JSVersion>(v);
      return true;
    }
  }
  return false;
}

// Reads the command line into *opts: -1 when there is something to run,
// else the status of the help or the bad command line it printed.
int ParseOptions(int argc, char **argv, Options *opts) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (corvane_IsHelp(argv[i])) return corvane_Help("js");
    if (arg == "-v" || arg == "-e") {
      if (i + 1 >= argc)
        return corvane_BadUsage("js", 2, "%s needs a %s", argv[i], arg == "-e" ? "TEXT" : "VERSION");
      const char *value = argv[++i];
      if (arg == "-e")
        opts->texts.push_back(value);
      else if (!ParseVersion(value, &opts->version))
        return corvane_BadUsage("js", 2, "no language version %s", value);
    } else if (arg == "--java") {
      opts->java = true;
    } else if (arg == "-classpath") {
      if (i + 1 >= argc) return corvane_BadUsage("js", 2, "-classpath needs a PATH");
      opts->classPath = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return corvane_BadUsage("js", 2, "unknown option %s", argv[i]);
    } else {
      opts->files.push_back(arg);
    }
  }
  if (opts->texts.empty() && opts->files.empty())
    return corvane_BadUsage("js", 2, "nothing to run: give -e TEXT or a FILE");
  if (opts->classPath != nullptr && !opts->java)
    return corvane_BadUsage("js", 2, "-classpath is a class path for --java");
  return -1;
}

// The longest text the command hands the engine: far past any script a
// page held, short of what a mistaken argument (a disc image, /dev/zero)
// would make the compiler chew through.
constexpr size_t kMaxChars = size_t{1} << 24;
// A UTF-8 sequence gives at least one character per three bytes, so a
// file longer than this (after a byte-order mark) is too long whatever it
// holds; reading one byte more tells.
constexpr size_t kMaxBytes = 3 + 3 * kMaxChars;
const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Reads at most kMaxBytes + 1 bytes of path into *text.  Opened without
// waiting, so a FIFO with no writer reads as empty instead of hanging;
// false with errno set when the system refuses.
bool ReadFile(const std::string &path, std::string *text) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  char buf[8192];
  while (ok && text->size() <= kMaxBytes) {
    size_t want = std::min(sizeof buf, kMaxBytes + 1 - text->size());
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text->append(buf, static_cast<size_t>(n));
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

// A file's text: a UTF-8 byte-order mark at its start is no character.
std::u16string FileText(const std::string &bytes) {
  size_t mark = sizeof kUtf8Mark - 1;
  bool marked = bytes.compare(0, mark, kUtf8Mark) == 0;
  return DecodeUtf8(marked ? bytes.substr(mark) : bytes);
}

// Runs one script; false when it (or the string form of its result) fails.
bool RunSource(JSContext *cx, JSObject *global, const Source &src) {
  jsval rval = JSVAL_VOID;
  JS_AddNamedRoot(cx, &rval, "corvane js result");
  bool ok = js_EvaluateLongUCScript(cx, global,
                                    reinterpret_cast<const jschar *>(src.text.data()),
                                    src.text.size(), src.name.c_str(), 1, &rval);
  if (ok && src.printResult && !JSVAL_IS_VOID(rval)) {
    JSString *str = JS_ValueToString(cx, rval);
    if (str) {
      std::string line = StringToUtf8(str) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    } else {
      ok = false;
    }
  }
  JS_RemoveRoot(cx, &rval);
  JS_MaybeGC(cx);
  return ok;
}

// What RunAll runs: the scripts, and whether they may reach Java.
struct Run {
  JSVersion version;
  const std::vector<Source> *sources;
  bool java;
};

int RunAll(const Run &run) {
  const std::vector<Source> &sources = *run.sources;
  JSRuntime *rt = JS_Init(0xFFFFFFFFu);
  JSContext *cx = rt ? JS_NewContext(rt, 32768) : nullptr;
  if (!cx) {
    std::fprintf(stderr, "corvane: cannot start the script engine\n");
    if (rt) JS_Finish(rt);
    return 1;
  }
  JS_SetErrorReporter(cx, Reporter);
  JS_SetVersion(cx, run.version);
  int status = 0;
  JSObject *global = JS_NewObject(cx, &global_class, nullptr, nullptr);
  if (!global || !JS_InitStandardClasses(cx, global) ||
      !JS_DefineFunction(cx, global, "print", Print, 0, 0) ||
      (run.java && !JSJ_InitContext(cx, global))) {
    status = 1;
  } else {
    if (run.java) corvane_SetBridgeContext(cx);
    for (const Source &src : sources) {
      if (!RunSource(cx, global, src)) {
        status = 1;
        break;
      }
    }
  }
  if (run.java) {
    corvane_SetBridgeContext(nullptr);
    JSJ_Finish();
  }
  JS_DestroyContext(cx);
  JS_Finish(rt);
  JS_ShutDown();
  return status;
}

// With Java the scripts run on the runtime's primordial thread, whose
// stack the VM's threads share.
int RunWithJava(void *run) { return RunAll(*static_cast<const Run *>(run)); }

}  // namespace

int corvane_RunJs(int argc, char **argv) {
  Options opts;
  if (int status = ParseOptions(argc, argv, &opts); status >= 0) return status;
  std::vector<Source> sources;
  for (const std::string &file : opts.files) {
    std::string bytes;
    if (!ReadFile(file, &bytes)) {
      std::fprintf(stderr, "corvane: %s: %s\n", file.c_str(), std::strerror(errno));
      return 2;
    }
    sources.push_back({file, FileText(bytes), false});
  }
  for (const std::string &text : opts.texts) sources.push_back({"-e", DecodeUtf8(text), true});
  for (const Source &src : sources) {
    if (src.text.size() > kMaxChars) {
      std::fprintf(stderr, "corvane: %s: longer than %zu characters\n", src.name.c_str(),
                   kMaxChars);
      return 2;
    }
  }
  const Run run{opts.version, &sources, opts.java};
  int status;
  if (opts.java) {
    std::string classPath;
    if (!corvane_PrepareJava("js", opts.classPath, &classPath)) return 2;
    corvane_SetBridgeClassPath(classPath);
    JSJ_Init(corvane_BridgeCallbacks());
    status = corvane_RunInRuntime("corvane", RunWithJava, const_cast<Run *>(&run));
  } else {
    status = RunAll(run);
  }
  std::fflush(stdout);
  return status;
}
