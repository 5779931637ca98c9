// prefjs.cpp: the store's script runtime: start-up and clean-up, the
// PrefConfig object and its script functions, reading preference files,
// evaluating buffers and the administrator's error reporter.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "basert16/prhost.h"
#include "ecmavm16/jsfriend.h"
#include "basert16/prprf.h"
#include "optstore/prefapi.h"
#include "basert16/prsystem.h"
#include "optstore/preflock.h"
#include "prefpriv.h"
#include "win16/dosfile.h"
#include "win16/module.h"
#include "win16/msgbox.h"

#ifndef PREF_BRANCH_BUDGET
#error "PREF_BRANCH_BUDGET (backward branches one preference script may take) comes from the build"
#endif

namespace {

constexpr uint16 kStackChunkSize = 8192;
constexpr JSVersion kScriptVersion = 120;
constexpr uint32 kGCEveryBranches = 0x1000;  // JS_MaybeGC every 4096 backward branches
// A script that loops for ever must not hang the start: past this many
// backward branches it is stopped, as a script error.
constexpr uint32 kBranchBudget = PREF_BRANCH_BUDGET;
const char kWarningText[] = "Error in preference file (%s).  Default preferences will be used.";
const char kBackupKept[] = "  The file was kept as %s.";
const char kBackupLost[] = "  It could not be kept as %s.";
const char kWarningCaption[] = "Corvane - Warning";
const char kAdminText[] =
    "An error occurred reading the startup configuration file.  "
    "Please contact your administrator.";
const char kAdminCaption[] = "Corvane -- JS Preference Warning";

// The store's script functions on PrefConfig and PrefConfig itself on the
// global object are read-only and permanent, so that no preference script
// can replace or delete them before the lock file runs.  The class hooks
// hold that line where the engine's declarations would step over the
// attributes: a function declaration redefines, a var declaration makes a
// property writable again.
bool guarded(JSObject *obj, jsval id);
void reportGuarded(JSContext *cx, jsval id, const char *what) {
  JS_ReportError(cx, "%s is %s", JS_GetStringBytes(JSVAL_TO_STRING(id)), what);
}
JSBool guardAdd(JSContext *cx, JSObject *obj, jsval id, jsval *) {
  if (!guarded(obj, id)) return JS_TRUE;
  reportGuarded(cx, id, "permanent");
  return JS_FALSE;
}
JSBool guardSet(JSContext *cx, JSObject *obj, jsval id, jsval *) {
  if (!guarded(obj, id)) return JS_TRUE;
  reportGuarded(cx, id, "read-only");
  return JS_FALSE;
}

JSClass kGlobalClass = {"global", 0,
                        guardAdd, JS_PropertyStub, JS_PropertyStub, guardSet,
                        JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub};
JSClass kPrefConfigClass = {"PrefConfig", 0,
                            guardAdd, JS_PropertyStub, JS_PropertyStub, guardSet,
                            JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub};

// --- script functions ---

const char *stringArgument(jsval v) {
  return JSVAL_IS_STRING(v) ? JS_GetStringBytes(JSVAL_TO_STRING(v)) : nullptr;
}

// Whether a number is an integer of 32 bits: integers beyond the 31 bits of
// an integer value (saved as such) must read back as integers.
bool int32Of(jsval v, int32 *out) {
  if (JSVAL_IS_INT(v)) {
    *out = JSVAL_TO_INT(v);
    return true;
  }
  if (!JSVAL_IS_DOUBLE(v)) return false;
  jsdouble d = *JSVAL_TO_DOUBLE(v);
  if (!(d >= -2147483648.0 && d <= 2147483647.0) || std::floor(d) != d) return false;
  *out = static_cast<int32>(d);
  return true;
}

// pref, defaultPref, user_pref, lockPref and config: (name, value) with the
// value's kind deciding the preference's; other values set nothing.
JSBool setByScript(uintn argc, jsval *argv, PrefSetMode mode) {
  if (argc < 2 || !JSVAL_IS_STRING(argv[0])) return JS_TRUE;
  const char *name = stringArgument(argv[0]);
  jsval v = argv[1];
  int32 number;
  if (JSVAL_IS_STRING(v))
    pref_ApplyPrefValue(name, pref_StringValue(stringArgument(v)), PrefKindString, mode);
  else if (int32Of(v, &number))
    pref_ApplyPrefValue(name, pref_IntValue(number), PrefKindInt, mode);
  else if (JSVAL_IS_BOOLEAN(v))
    pref_ApplyPrefValue(name, pref_BoolValue(JSVAL_TO_BOOLEAN(v)), PrefKindBool, mode);
  return JS_TRUE;
}

JSBool scriptPref(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *) {
  return setByScript(argc, argv, SetDefault);
}
JSBool scriptUserPref(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *) {
  return setByScript(argc, argv, SetUser);
}
JSBool scriptLockPref(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *) {
  return setByScript(argc, argv, SetLock);
}
JSBool scriptConfig(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *) {
  return setByScript(argc, argv, SetConfig);
}

JSBool scriptUnlockPref(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *) {
  if (argc < 1 || !JSVAL_IS_STRING(argv[0])) return JS_TRUE;
  const char *name = stringArgument(argv[0]);
  PrefEntry *e = pref_Lookup(name);
  if (e == nullptr || !(e->flags & PrefLocked)) return JS_TRUE;
  e->flags &= static_cast<PrefFlags>(~PrefLocked);
  if (pref_state.callbacksEnabled) pref_FireCallbacks(name);
  return JS_TRUE;
}

JSBool scriptGetPref(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval) {
  if (argc < 1 || !JSVAL_IS_STRING(argv[0])) return JS_TRUE;
  PrefEntry *e = pref_Lookup(stringArgument(argv[0]));
  if (e == nullptr) return JS_TRUE;
  const PrefValue *v = pref_VisibleSlot(e);
  switch (pref_Kind(e)) {
    case PrefKindString:
      if (JSString *s = JS_NewStringCopyZ(cx, v->stringValue != nullptr ? v->stringValue : ""))
        *rval = STRING_TO_JSVAL(s);
      break;
    case PrefKindInt:
      // Every 32-bit integer reads back whole, as a number beyond 31 bits.
      if (INT_FITS_IN_JSVAL(v->intValue)) *rval = INT_TO_JSVAL(v->intValue);
      else JS_NewNumberValue(cx, v->intValue, rval);
      break;
    case PrefKindBool:
      *rval = BOOLEAN_TO_JSVAL(v->boolValue);
      break;
  }
  return JS_TRUE;
}

JSBool scriptGetLDAPAttributes(JSContext *, JSObject *, uintn, jsval *, jsval *rval) {
  *rval = JSVAL_NULL;
  return JS_TRUE;
}

// getenv and putenv take exactly one string; anything else ends the script.
const char *onlyStringArgument(uintn argc, jsval *argv) {
  return argc == 1 ? stringArgument(argv[0]) : nullptr;
}

JSBool scriptGetenv(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval) {
  const char *name = onlyStringArgument(argc, argv);
  if (name == nullptr) return JS_FALSE;
  const char *value = PR_GetEnv(name);
  if (value == nullptr) {
    *rval = JSVAL_NULL;
    return JS_TRUE;
  }
  JSString *s = JS_NewStringCopyZ(cx, value);
  if (s == nullptr) return JS_FALSE;
  *rval = STRING_TO_JSVAL(s);
  return JS_TRUE;
}

JSBool scriptPutenv(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *rval) {
  const char *text = onlyStringArgument(argc, argv);
  if (text == nullptr) return JS_FALSE;
  *rval = INT_TO_JSVAL(PR_PutEnv(text));
  return JS_TRUE;
}

constexpr uint8 kFixed = JSPROP_READONLY | JSPROP_PERMANENT;
JSFunctionSpec kPrefFunctions[] = {
    {"pref", scriptPref, 2, kFixed, 0},
    {"defaultPref", scriptPref, 2, kFixed, 0},
    {"user_pref", scriptUserPref, 2, kFixed, 0},
    {"lockPref", scriptLockPref, 2, kFixed, 0},
    {"unlockPref", scriptUnlockPref, 1, kFixed, 0},
    {"config", scriptConfig, 2, kFixed, 0},
    {"getPref", scriptGetPref, 1, kFixed, 0},
    {"getLDAPAttributes", scriptGetLDAPAttributes, 4, kFixed, 0},
    {"getenv", scriptGetenv, 1, kFixed, 0},
    {"putenv", scriptPutenv, 1, kFixed, 0},
    {nullptr, nullptr, 0, 0, 0},
};
JSPropertySpec kPrefProperties[] = {{nullptr, 0, 0, nullptr, nullptr}};

// The guard holds once the store has made its object and functions
// (pref_state.prefConfig is set only then).
bool guarded(JSObject *obj, jsval id) {
  if (pref_state.prefConfig == nullptr || !JSVAL_IS_STRING(id)) return false;
  const char *name = JS_GetStringBytes(JSVAL_TO_STRING(id));
  if (obj == pref_state.global) return std::strcmp(name, "PrefConfig") == 0;
  if (obj != pref_state.prefConfig) return false;
  for (const JSFunctionSpec *f = kPrefFunctions; f->name != nullptr; ++f)
    if (std::strcmp(name, f->name) == 0) return true;
  return false;
}

// --- the administrator's error reporter ---

void append(char **text, const char *format, ...) {
  if (*text == nullptr) return;
  va_list args;
  va_start(args, format);
  *text = PR_vsprintf_append(*text, format, args);
  va_end(args);
}

// The source line whole but for its "<" characters; the character at the
// offending token is kept whatever it is.
void appendSourceLine(char **text, const char *line, const char *token) {
  for (const char *p = line; *p != '\0';) {
    const char *end = p;
    while (*end != '\0' && *end != '<' && end != token) ++end;
    if (end > p) append(text, "%.*s", static_cast<int>(end - p), p);
    if (*end == '\0') break;
    if (end == token) append(text, "%c", *end);
    p = end + 1;
  }
}

void adminReporter(JSContext *, const char *message, JSErrorReport *report) {
  char *text = PR_smprintf("%s", kAdminText);
  append(&text, "\n\n");
  if (report == nullptr) {
    append(&text, "%s\n", message);
  } else {
    if (report->filename != nullptr) append(&text, "%s, ", report->filename);
    if (report->lineno != 0) append(&text, "line %u: ", report->lineno);
    append(&text, "%s. ", message);
    if (report->linebuf != nullptr && report->linebuf[0] != '\0')
      appendSourceLine(&text, report->linebuf, report->tokenptr);
  }
  if (text == nullptr) return;
  MessageBox(0, text, kAdminCaption, MB_OK);
  rt_free(text);
}

// --- start-up ---

JSBool branchCallback(JSContext *cx, JSScript *) {
  if (++pref_state.branchCount % kGCEveryBranches == 0) JS_MaybeGC(cx);
  if (++pref_state.scriptBranches <= kBranchBudget) return JS_TRUE;
  JS_ReportError(cx, "script stopped after %lu loop iterations",
                 static_cast<unsigned long>(kBranchBudget));
  return JS_FALSE;
}

void destroyContext() {
  if (pref_state.context == nullptr) return;
  if (pref_state.prefConfig != nullptr) JS_RemoveRoot(pref_state.context, &pref_state.prefConfig);
  JS_DestroyContext(pref_state.context);
  pref_state.context = nullptr;
  pref_state.global = nullptr;
  pref_state.prefConfig = nullptr;
}

// The context, its global object with the standard classes and the
// PrefConfig object.  A failure leaves no context behind, so a later
// PREF_Init tries again.
bool makeContext() {
  JSContext *cx = pref_state.context = JS_NewContext(pref_state.runtime, kStackChunkSize);
  if (cx == nullptr) return false;
  JS_SetVersion(cx, kScriptVersion);
  pref_state.global = JS_NewObject(cx, &kGlobalClass, nullptr, nullptr);
  if (pref_state.global == nullptr || !JS_InitStandardClasses(cx, pref_state.global)) {
    destroyContext();
    return false;
  }
  JS_SetBranchCallback(cx, branchCallback);
  JS_SetErrorReporter(cx, nullptr);
  JSObject *config = JS_DefineObject(cx, pref_state.global, "PrefConfig", &kPrefConfigClass,
                                     nullptr, JSPROP_ENUMERATE | kFixed);
  // Without the object the store goes on; scripts then have no functions.
  if (config == nullptr) return true;
  if (!JS_DefineProperties(cx, config, kPrefProperties) ||
      !JS_DefineFunctions(cx, config, kPrefFunctions)) {
    destroyContext();
    return false;
  }
  // Rooted, so that it outlives anything a script does to the global object.
  pref_state.prefConfig = config;
  if (!JS_AddNamedRoot(cx, &pref_state.prefConfig, "PrefConfig")) {
    pref_state.prefConfig = nullptr;
    destroyContext();
    return false;
  }
  return true;
}

// Makes `v` hold `n` elements; false when memory runs out.
template <typename T>
bool resized(std::vector<T> &v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// Length of the first line with its line end (LF, CR, or CR LF).
uint32 firstLineLength(const char *text, uint32 length) {
  for (uint32 i = 0; i < length; ++i) {
    if (text[i] == '\n') return i + 1;
    if (text[i] == '\r') return i + 1 < length && text[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return length;
}

// Every evaluation starts with the whole branch budget.  A file's text is
// numbered from `firstLine`, the file's own number of its first line, so a
// report names the line the administrator sees; texts that come from no
// file are numbered from 0, and their reports name no line.  A file's text
// may pass the 16-bit lengths of the embedding interface, so each byte is
// widened to one character here (as the interface does) and the text run
// whole.
JSBool evaluate(JSObject *scope, const char *text, uint32 length, const char *fileName,
                uint32 firstLine) {
  pref_state.scriptBranches = 0;
  JSContext *cx = pref_state.context;
  std::vector<jschar> chars;
  if (!resized(chars, length + 1u)) {
    JS_ReportOutOfMemory(cx);
    return JS_FALSE;
  }
  for (uint32 i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  chars[length] = 0;
  jsval result;
  return js_EvaluateLongUCScript(cx, scope, chars.data(), length, fileName, firstLine, &result);
}

// A script names at most 65,536 literals, and a user file the store saved
// can hold more (up to two a preference: its name and its value).  Such a
// file runs in pieces of at most kPiecePrefs preferences, each starting at
// a line that begins a user_pref call, as every line of a saved file does;
// a file of fewer runs whole.
constexpr uint32 kPiecePrefs = 16384;
constexpr char kUserPrefCall[] = "user_pref(";

bool beginsUserPref(const char *text, uint32 length, uint32 at) {
  return length - at >= sizeof kUserPrefCall - 1 &&
         std::memcmp(text + at, kUserPrefCall, sizeof kUserPrefCall - 1) == 0;
}

// Where the piece starting at `from` ends: at the line that begins the
// (kPiecePrefs + 1)-th user_pref call after it, or at the text's end.
// `lines` gains the piece's line count.
uint32 pieceEnd(const char *text, uint32 length, uint32 from, uint32 *lines) {
  uint32 calls = 0;
  for (uint32 at = from; at < length;) {
    if (beginsUserPref(text, length, at) && ++calls > kPiecePrefs) return at;
    const void *end = std::memchr(text + at, '\n', length - at);
    if (end == nullptr) break;
    at = static_cast<uint32>(static_cast<const char *>(end) - text) + 1;
    ++*lines;
  }
  return length;
}

// Runs a file's text, whole or in pieces; stops at the first that fails.
JSBool evaluateFile(JSObject *scope, const char *text, uint32 length, const char *fileName,
                    uint32 firstLine) {
  uint32 from = 0;
  do {
    uint32 lines = 0;
    uint32 end = pieceEnd(text, length, from, &lines);
    if (!evaluate(scope, text + from, end - from, fileName, firstLine)) return JS_FALSE;
    if (firstLine != 0) firstLine += lines;
    from = end;
    // The piece's literals and their cached bytes go before the next one's
    // come: the library's byte cache holds at most 65,535 strings.
    if (from < length) JS_GC(pref_state.context);
  } while (from < length);
  return JS_TRUE;
}

PrefResult evaluateQuietly(JSObject *scope, const char *text, uint16 length) {
  if (pref_state.context == nullptr || scope == nullptr) return PrefNotStarted;
  return evaluate(scope, text, length, nullptr, 0) ? 1 : 0;
}

// Reads up to `size` bytes of an open file in reads the 16-bit count of a
// read can carry: the bytes read (fewer in text mode, where CR LF arrives
// as LF), or -1 when a read fails.
LONG readWhole(INT16 handle, char *buffer, LONG size) {
  constexpr LONG kPiece = 32768;
  LONG count = 0;
  while (count < size) {
    LONG got = dos_read(handle, buffer + count, static_cast<UINT>(std::min(kPiece, size - count)));
    if (got < 0) return -1;
    if (got == 0) break;
    count += got;
  }
  return count;
}

// Reads a whole file of `size` bytes and runs it (after the lock file's
// check when asked): 0, -1, or -2 for a lock file that fails its check.
PrefResult readAndRun(const char *fileName, LONG size, PRBool check, PRBool globalScope,
                      PRBool takeHeader) {
  if (size > static_cast<LONG>(kPrefMaxFileSize)) return PrefFailed;
  INT16 handle = dos_open(fileName, DOS_O_RDONLY, 0);  // text mode: CR LF arrives as LF
  if (handle < 0) return PrefFailed;
  PrefResult result = PrefFailed;
  // A file may pass the largest block of the global heap: it is read into
  // the C++ heap's memory.
  std::vector<char> bytes;
  char *buffer = resized(bytes, static_cast<size_t>(size)) ? bytes.data() : nullptr;
  LONG count = buffer != nullptr ? readWhole(handle, buffer, size) : -1;
  dos_close(handle);
  if (count >= 0) {
    if (check && !pref_VerifyLockFile(buffer, count))
      result = PrefBadLockFile;
    else if (pref_EvaluateConfigText(buffer, static_cast<uint32>(count), fileName, globalScope,
                                     PR_FALSE, takeHeader))
      result = PrefOK;
  }
  return result;
}

// The warning that the user file failed (or failed at an earlier start),
// naming the file and where its bytes were kept.
void showWarning(const char *fileName, const char *backup, bool kept) {
  char *text = PR_smprintf(kWarningText, fileName);
  if (backup != nullptr) append(&text, kept ? kBackupKept : kBackupLost, backup);
  if (text == nullptr) return;
  MessageBox(0, text, kWarningCaption, MB_OK);
  rt_free(text);
}

PRBool storeOut(void **out, void *value) {
  if (out == nullptr) return PR_FALSE;
  *out = value;
  return PR_TRUE;
}

}  // namespace

PrefResult pref_ReadFile(const char *fileName, PRBool warn, PRBool check, PRBool globalScope,
                         PRBool takeHeader) {
  W16Stat status;
  if (dos_stat(fileName, &status) != 0 || status.size <= 1) return PrefFailed;
  PrefResult result = readAndRun(fileName, status.size, check, globalScope, takeHeader);
  if (warn) {
    char *backup = nullptr;
    bool kept = false;
    if (result != PrefOK) {
      pref_state.errorSeen = PR_TRUE;
      backup = pref_BackupName(fileName);
      kept = backup != nullptr && pref_KeepBackup(fileName, backup);
    }
    if (pref_state.errorSeen) showWarning(fileName, backup, kept);
    rt_free(backup);
  }
  if (pref_state.context != nullptr) JS_GC(pref_state.context);
  return result;
}

PRBool PREF_Init(const char *userFileName) {
  if (!pref_CreateTable()) return PR_FALSE;
  if (userFileName != nullptr) {
    char *copy = rt_strdup(userFileName);
    if (copy == nullptr) return PR_FALSE;
    rt_free(pref_state.userFileName);
    pref_state.userFileName = copy;
  }
  if (pref_state.runtime == nullptr && (pref_state.runtime = JS_Init(0xFFFFFFFFu)) == nullptr)
    return PR_FALSE;
  if (pref_state.context == nullptr && !makeContext()) return PR_FALSE;
  if (userFileName == nullptr) return PR_TRUE;
  return pref_ReadFile(userFileName, PR_TRUE, PR_FALSE, PR_FALSE, PR_TRUE) == PrefOK;
}

void PREF_Cleanup(void) {
  destroyContext();
  if (pref_state.runtime != nullptr) JS_Finish(pref_state.runtime);
  pref_state.runtime = nullptr;
  pref_DestroyTableAndCallbacks();
}

PrefResult PREF_ReadUserJSFile(const char *fileName) {
  return pref_ReadFile(fileName, PR_FALSE, PR_FALSE, PR_TRUE, PR_FALSE);
}

PrefResult PREF_ReadLockFile(const char *fileName) {
  return pref_ReadFile(fileName, PR_FALSE, PR_TRUE, PR_TRUE, PR_FALSE);
}

PRBool PREF_EvaluateConfigScript(const char *text, uint16 length, const char *fileName,
                                 PRBool globalScope, PRBool callbacks, PRBool takeHeader) {
  return pref_EvaluateConfigText(text, length, fileName, globalScope, callbacks, takeHeader);
}

PRBool pref_EvaluateConfigText(const char *text, uint32 length, const char *fileName,
                               PRBool globalScope, PRBool callbacks, PRBool takeHeader) {
  JSContext *cx = pref_state.context;
  JSObject *scope = globalScope ? pref_state.global : pref_state.prefConfig;
  if (cx == nullptr || scope == nullptr) return PR_FALSE;
  JSErrorReporter previous = JS_SetErrorReporter(cx, adminReporter);
  pref_state.callbacksEnabled = callbacks;
  uint32 firstLine = fileName != nullptr ? 1 : 0;
  if (takeHeader) {
    // The first line is kept for the next save and never run.
    uint32 lineLength = firstLineLength(text, length);
    auto *line = static_cast<char *>(rt_malloc(lineLength + 1u));
    if (line == nullptr) {
      JS_SetErrorReporter(cx, previous);
      pref_state.callbacksEnabled = PR_TRUE;
      return PR_FALSE;
    }
    std::memcpy(line, text, lineLength);
    line[lineLength] = '\0';
    rt_free(pref_state.headerLine);
    pref_state.headerLine = line;
    text += lineLength;
    length -= lineLength;
    if (firstLine != 0) ++firstLine;
  }
  JSBool ok = takeHeader ? evaluateFile(scope, text, length, fileName, firstLine)
                         : evaluate(scope, text, length, fileName, firstLine);
  pref_state.callbacksEnabled = PR_TRUE;
  JS_SetErrorReporter(cx, previous);
  return ok ? PR_TRUE : PR_FALSE;
}

PrefResult PREF_EvaluateJSBuffer(const char *text, uint16 length) {
  return evaluateQuietly(pref_state.prefConfig, text, length);
}

PrefResult PREF_QuietEvaluateJSBuffer(const char *text, uint16 length) {
  return evaluateQuietly(pref_state.prefConfig, text, length);
}

PrefResult PREF_QuietEvaluateJSBufferWithGlobalScope(const char *text, uint16 length) {
  return evaluateQuietly(pref_state.global, text, length);
}

PRBool PREF_GetConfigContext(JSContext **out) {
  return storeOut(reinterpret_cast<void **>(out), pref_state.context);
}

PRBool PREF_GetGlobalConfigObject(JSObject **out) {
  return storeOut(reinterpret_cast<void **>(out), pref_state.global);
}

PRBool PREF_GetPrefConfigObject(JSObject **out) {
  return storeOut(reinterpret_cast<void **>(out), pref_state.prefConfig);
}

PRBool PREF_IsAutoAdminEnabled(void) {
  if (pref_state.adminLibrary == nullptr) pref_state.adminLibrary = PR_LoadLibrary("warden16.dll");
  return pref_state.adminLibrary != nullptr;
}

// Library entry: nothing to start or stop.  A program linked against the
// store finds it loaded in the module registry.
__attribute__((constructor)) static void pref_EnterLibrary(void) {
  w16_AttachLinkedModule("optstore");
}

PR_PUBLIC_API(intn) LibMain(HINSTANCE, WORD, WORD, char *) { return 1; }

PR_PUBLIC_API(intn) WEP(intn) { return 1; }
