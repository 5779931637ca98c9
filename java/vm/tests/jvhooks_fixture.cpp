/*
 * Stands in for VM services with plain C++ state: tests set answers in Settings and read back the
 * raised error, the console text and the recorded puts. StartVM comes first, since it starts the
 * collector and makes the locks and the String class that the rest uses. Parse allocates a class
 * block, keeps it as a root and parses into it, while AddBinClass fills the list that the class
 * lookups search. Strings are built by execute_java_constructor, which fills the object directly
 * and runs no Java code. ResetHooks clears settings, error, console and loaded list, but not the
 * kept classes.
 */
#include "jvhooks_fixture.h"
#include "jvscan_fixture.h"

#include <stdarg.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "beanvm16/jvconsole.h"
#include "jvutf.h"
#include "cvtest/startup.h"

// nameTypeHashLock and binClassLock are the library's (its lock set-up
// makes them); StartVM makes them here.

namespace jvt {
namespace {

Raised g_raised;
Settings g_settings;
std::string g_console;
std::vector<ClassBlock *> g_loaded;
ClassHandle *g_stringClass = nullptr;
// Classes held as roots until Drop removes them; ResetHooks leaves them alone.
std::vector<ClassHandle *> g_kept;
VMObjectTypes g_types;  // classes a test or the fuzz target is working on
JHandle g_foundClass, g_byteConverter, g_charConverter;  // stand-ins with no body
// Only the address counts: EE() returns it as the environment, and the hooks here ignore the
// environment they are passed.
char g_ee;

// One call adds at most 4095 characters; vsnprintf cuts off the rest.
int32 captureConsole(FILE *, const char *format, va_list args) {
  char text[4096];
  vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return 0;
}

// Relies on a class body lying directly behind its handle in memory.
ClassHandle *handleOf(ClassBlock *cb) {
  return reinterpret_cast<ClassHandle *>(reinterpret_cast<char *>(cb) - sizeof(JHandle));
}

// The string shares chars instead of copying it, so later changes to the array show in the string.
// offset and count select its part.
Hjava_lang_String *newString(HArray *chars, int32 offset, int32 count) {
  HObject *s = ObjectAlloc(g_stringClass);
  if (s == nullptr) return nullptr;
  auto *body = static_cast<Classjava_lang_String *>(s->body);
  body->value = chars;
  body->offset = offset;
  body->count = count;
  return s;
}

// The collector learns of these classes here: the vectors keep their elements in C++ heap memory,
// outside the collected heap. Without this a collection could free a class that a test still uses.
void markFixtureRoots(void *) {
  PR_GetGCInfo()->rootPointer(g_stringClass);
  for (ClassBlock *cb : g_loaded) PR_GetGCInfo()->rootPointer(cb);
  for (ClassHandle *h : g_kept) PR_GetGCInfo()->rootPointer(h);
}

// Goes through the element address, so it also works for arrays stored in pieces. T has to match
// the array's element type, as nothing checks it.
template <typename T>
void put(HArray *a, int32 i, T v) {
  memcpy(ArrayElementAddress(a, i), &v, sizeof v);
}
template <typename T>
T get(HArray *a, int32 i) {
  T v;
  memcpy(&v, ArrayElementAddress(a, i), sizeof v);
  return v;
}

}  // namespace

__attribute__((noinline)) void StartVM() {
  // main and many tests call this; every call after the first returns at once.
  static bool started = false;
  if (started) return;
  started = true;
  cvtest_StartRuntime("VM tests");
  PR_InitGC(0, 48u << 20, 0);
  // Types and root finder are registered before the first class block is allocated below.
  jvscan::RegisterScannedTypes(&g_types);
  PR_RegisterRootFinder(markFixtureRoots, "test classes", nullptr);
  nameTypeHashLock = PR_NewNamedMonitor("Name and type hash table lock");
  binClassLock = PR_NewNamedMonitor("BinClass lock");
  SetConsoleOutputHook(captureConsole);
  g_stringClass = AllocClassBlock();
  ClassBlock *cb = unhand_class(g_stringClass);
  cb->name = const_cast<char *>("java/lang/String");
  cb->instance_size = sizeof(Classjava_lang_String);
  // Static, because the String class points to it for the rest of the process. Its first entry
  // refers back to the class.
  static uint32 table[16] __attribute__((aligned(32)));
  table[0] = reinterpret_cast<uint32>(g_stringClass);
  cb->methodtable = table;
}

void Keep(ClassHandle *cb) { g_kept.push_back(cb); }
// Removes every entry for the class, so one Drop undoes repeated Keeps.
void Drop(ClassHandle *cb) { std::erase(g_kept, cb); }

bool ParseInto(ClassHandle *cb, const uint8 *bytes, size_t size, HObject *loader, const char *expected,
               const char **message, void *zig, const char *member) {
  CICcontext context;
  context.ptr = bytes;
  context.end = bytes + size;
  context.detail = nullptr;
  // ParseClassFile returns no status: a failure jumps back here, where setjmp then yields
  // non-zero. The jump buffer therefore has to be set before the parse begins. On success *message
  // stays as the caller left it.
  if (setjmp(context.jump)) {
    *message = context.detail;
    return false;
  }
  ParseClassFile(&context, cb, loader, expected, zig, member);
  return true;
}

const VMObjectTypes &Types() { return g_types; }

Raised &LastError() { return g_raised; }
void ClearError() { g_raised = Raised{}; }

void ResetHooks() {
  ClearError();
  g_settings = Settings{};
  g_loaded.clear();
  TakeConsole();
}
Settings &Hooks() { return g_settings; }

std::string TakeConsole() {
  std::string text;
  text.swap(g_console);
  return text;
}

std::string Parse(const std::vector<uint8> &bytes, ClassHandle **out, HObject *loader,
                  const char *expectedName) {
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) return "no class block";
  // Kept before parsing, so a collection during the parse cannot free the block. It stays kept
  // even when the parse fails and *out becomes null.
  Keep(cb);
  const char *message = nullptr;
  bool ok = ParseInto(cb, bytes.data(), bytes.size(), loader, expectedName, &message);
  if (out != nullptr) *out = ok ? cb : nullptr;
  return ok ? "" : message;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Hjava_lang_String *NewString(const std::u16string &text) {
  return makeJavaStringOfChars(reinterpret_cast<const unicode *>(text.data()),
                               static_cast<int32>(text.size()));
}

std::u16string Chars(Hjava_lang_String *s) {
  auto *body = static_cast<Classjava_lang_String *>(s->body);
  std::u16string text;
  // Starts at the string's offset, since its array may hold more characters than the string.
  for (int32 i = 0; i < body->count; ++i) text += static_cast<char16_t>(get<unicode>(body->value, body->offset + i));
  return text;
}

}  // namespace jvt

using namespace jvt;

// The hooks.

extern "C" ExecEnv *EE(void) { return reinterpret_cast<ExecEnv *>(&g_ee); }

// Holds one error: a later one replaces it. A null message is stored as empty text.
extern "C" void SignalError(ExecEnv *, const char *className, const char *message) {
  g_raised.className = className;
  g_raised.message = message != nullptr ? message : "";
  g_raised.pending = true;
}

extern "C" bool16 exceptionOccurred(ExecEnv *) { return g_raised.pending; }

extern "C" ClassHandle *FindLoadedClass(const char *name, HObject *loader) {
  // Acts out a race: a lookup without the lock misses the name, and a second one under
  // binClassLock finds it, as if another thread had loaded the class in between.
  if (name == g_settings.raceName && PR_InMonitor(binClassLock)) return &g_foundClass;
  for (ClassBlock *cb : g_loaded)
    if (cb->loader == loader && strcmp(cb->name, name) == 0) return handleOf(cb);
  return nullptr;
}

// Unlike FindLoadedClass, this matches the name under any loader.
extern "C" ClassHandle *LockedPreviouslyLoadedAnywhere(const char *name) {
  for (ClassBlock *cb : g_loaded)
    if (strcmp(cb->name, name) == 0) return handleOf(cb);
  return nullptr;
}

extern "C" ClassHandle *FindClassFromClass(ExecEnv *, const char *name, bool16, ClassHandle *) {
  if (name == g_settings.lookupRaises) {
    SignalError(nullptr, "java/lang/NoClassDefFoundError", name);
    return nullptr;
  }
  // Only classes loaded with a null loader match here. The names listed in the settings come next,
  // then the converter classes if an encoding is set.
  if (ClassHandle *c = FindLoadedClass(name, nullptr)) return c;
  for (const std::string &known : g_settings.systemClasses)
    if (known == name) return &g_foundClass;
  bool converters = !g_settings.fileEncoding.empty();
  if (converters && (strcmp(name, "java/lang/System") == 0 || strncmp(name, "basis/io/", 7) == 0))
    return &g_foundClass;
  return nullptr;
}

extern "C" void AddBinClass(ClassBlock *cb) { g_loaded.push_back(cb); }

extern "C" bool16 ResolveStringConstant(ClassBlock *cb, uint32 index, ExecEnv *) {
  cp_item *pool = cb->constantpool;
  // The entry starts out holding the index of its text: if entry 5 holds 9, the text is entry 9's.
  // The index is read before the string is stored in the entry, and the resolved mark is set last,
  // so a failed allocation leaves the entry unresolved.
  Hjava_lang_String *s = makeJavaStringUTF(pool[pool[index].u].utf8);
  if (s == nullptr) return PR_FALSE;
  pool[index].p = s;
  pool[0].tags[index] |= CONSTANT_POOL_ENTRY_RESOLVED;
  return PR_TRUE;
}

extern "C" HObject *execute_java_constructor(ExecEnv *, const char *className, ClassHandle *,
                                             const char *signature, ...) {
  if (strcmp(className, "java/lang/String") != 0) abort();
  va_list args;
  va_start(args, signature);
  auto *chars = va_arg(args, HArray *);
  int32 offset = 0, count = ArrayLength(chars);
  // The short form takes the whole array, the long one an offset and a count. Any other
  // constructor aborts the run.
  if (strcmp(signature, "([CII)") == 0) {
    offset = va_arg(args, int32);
    count = va_arg(args, int32);
  } else if (strcmp(signature, "([C)") != 0) {
    abort();
  }
  va_end(args);
  return newString(chars, offset, count);
}

// A stand-in platform encoding: bytes b decode to 0x0400 + b; characters
// encode as two bytes, high first.  The encoding "BROKEN" fails in convert.
extern "C" int32 execute_java_static_method(ExecEnv *, ClassHandle *, const char *method,
                                            const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  int32 result = 0;
  if (strcmp(method, "getProperty") == 0) {
    va_arg(args, Hjava_lang_String *);
    // The property name is not looked at, so every getProperty answers with the encoding. The
    // reference travels as an int32, which needs 32-bit pointers.
    result = reinterpret_cast<int32>(makeJavaStringUTF(g_settings.fileEncoding.c_str()));
  } else if (strcmp(method, "getConverter") == 0) {
    bool toChars = strstr(signature, "ByteToChar") != nullptr;
    result = reinterpret_cast<int32>(toChars ? &g_byteConverter : &g_charConverter);
  }
  va_end(args);
  return result;
}

extern "C" int32 execute_java_dynamic_method(ExecEnv *, HObject *object, const char *method,
                                             const char *signature, ...) {
  // Agrees with the encoder below, which writes two bytes for each character.
  if (strcmp(method, "getMaxBytesPerChar") == 0) return 2;
  va_list args;
  va_start(args, signature);
  if (strcmp(method, "put") == 0) {
    auto *key = va_arg(args, Hjava_lang_String *);
    auto *value = va_arg(args, Hjava_lang_String *);
    va_end(args);
    g_settings.puts.emplace_back(Chars(key), Chars(value));
    return 0;
  }
  if (g_settings.fileEncoding == "BROKEN") {
    SignalError(nullptr, "java/lang/InternalError", "convert");
    va_end(args);
    return 0;
  }
  auto *in = va_arg(args, HArray *);
  int32 from = va_arg(args, int32), end = va_arg(args, int32);
  auto *out = va_arg(args, HArray *);
  int32 at = va_arg(args, int32);
  va_end(args);
  int32 n = 0;
  for (int32 i = from; i < end; ++i) {
    // The converter object decides the direction. Byte 0x41 becomes character 0x0441, and
    // character 0x0441 becomes bytes 0x04 and 0x41. n counts output elements, so three characters
    // encode to 6, and the caller's array must have room for them from at onward.
    if (object == &g_byteConverter) {
      put<unicode>(out, at + n++, static_cast<unicode>(0x0400 + get<uint8>(in, i)));
    } else {
      unicode c = get<unicode>(in, i);
      static_cast<char *>(out->body)[at + n++] = static_cast<char>(c >> 8);
      static_cast<char *>(out->body)[at + n++] = static_cast<char>(c);
    }
  }
  return n;
}

extern "C" int32 sysMonitorEnter(sys_mon_t *monitor) {
  if (monitor != nullptr) PR_EnterMonitor(monitor);
  return 0;
}

extern "C" int32 sysMonitorExit(sys_mon_t *monitor) {
  return monitor != nullptr ? PR_ExitMonitor(monitor) : 0;
}

extern "C" void sysExit(int32 code) {
  // Captured text would be lost otherwise, as _exit runs no exit handlers and flushes no streams.
  fprintf(stderr, "%s", g_console.c_str());
  fflush(stderr);
  _exit(code);
}

// The signing hooks ignore their input and return what the test put in the settings.
extern "C" uint32 CallCalcSignatureHook(const uint8 *, uint32) { return g_settings.digest; }

extern "C" int32 CallVerifySignatureHook(void *, const char *, uint32) { return g_settings.signatureVerdict; }

extern "C" bool16 JavaRuntimeGetBoolPref(const char *name) {
  return g_settings.verbosePref && strcmp(name, "signed.applets.verbose_security_exception") == 0;
}

// Exception reporting as the system modules call it: nothing is
// described.
extern "C" void exceptionDescribe(ExecEnv *) {}
extern "C" void exceptionClear(ExecEnv *) { ClearError(); }


