// jvlaunch.cpp: the command-line launcher start_java, its argument files
// and options, and the library's small exports (the library entry, WEP,
// the runtime's environment for outside callers).
//
// start_java runs on the calling thread, which becomes the primordial
// thread of the runtime (its frame the stack's top) and of the VM, and
// main runs on it.  Every failure ends it with 1 after a message on the
// console's error stream; the VM is destroyed only once main ran.  The
// "-D" list stays alive for the VM's life: System.initProperties reads it
// whenever it runs.

#include <cfenv>
#include <climits>
#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvinvoke.h"
#include "jni/jvjnienv.h"
#include "beanvm16/jvlaunch.h"
#include "link/jvlink.h"
#include "sys/jvbinclass.h"
#include "sys/jvpath.h"
#include "sys/jvzip.h"
#include "jvprops.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "win16/dosfile.h"

namespace {

constexpr int16 kVersion = static_cast<int16>(0x8002);
constexpr int32 kSmallestSize = 1000;
constexpr size_t kDottedNameMax = 199;
constexpr int32 kFirstArgBuffer = 1024;
constexpr int32 kFirstArgVector = 32;
constexpr uint16 kFirstPropertyTexts = 16;
constexpr UINT kReadPiece = 16384;
// The platform conversion takes at most this many bytes at once; longer
// arguments go in pieces of kArgumentPiece bytes.
constexpr size_t kConversionMax = UINT16_MAX;
constexpr size_t kArgumentPiece = 32768;

// The options that work here: remote debugging, source checks, native
// stack sizes, asynchronous collection and the profile file have no
// counterpart in this system, so the usage leaves them out.
const char *const kUsageLines[] = {
    "\n",
    "where options include:\n",
    "    -help             print out this message\n",
    "    -version          print out the build version\n",
    "    -v -verbose       turn on verbose mode (a line for each class loaded)\n",
    "    -verbosegc        print a message when garbage collection occurs\n",
    "    -noclassgc        disable class garbage collection\n",
    "    -oss<number>      set the maximum Java stack size for any thread\n",
    "    -ms<number>       set the initial Java heap size\n",
    "    -mx<number>       set the maximum Java heap size\n",
    "    -D<name>=<value>  set a system property\n",
};
const char *const kUsageTail[] = {
    "                      list directories in which to look for classes\n",
    "    -verify           verify all classes when read in\n",
    "    -verifyremote     verify all but the class library's classes [default]\n",
    "    -noverify         do not verify any class\n",
    "    -argfile <files>  first of all: read the arguments from the files\n",
};

const char *g_programName = "java";
// The host's end hook, run once: System.exit from a handler the end hook
// itself runs must not run it again.
LauncherEndHook g_endHook = nullptr;
LauncherClassPathHook g_classPathHook = nullptr;

void runEndHook() {
  LauncherEndHook hook = g_endHook;
  g_endHook = nullptr;
  if (hook != nullptr) hook();
}

// The launcher's "-D" texts in (name, value) pairs; the slot after the
// last text is always zero, so the list reads as ended there.
struct PropertyList {
  char **texts = nullptr;
  uint16 count = 0;
  uint16 capacity = 0;
};
PropertyList g_properties;

void errorLine(const char *format, const char *text) { ConsolePrintf(consoleErrorStream, format, text); }

void usage() {
  ConsolePrintf(consoleErrorStream, "Usage: %s [-options] class\n", g_programName);
  for (const char *line : kUsageLines) ConsolePrintf(consoleErrorStream, "%s", line);
  ConsolePrintf(consoleErrorStream, "    -classpath <directories separated by '%c'>\n", ';');
  for (const char *line : kUsageTail) ConsolePrintf(consoleErrorStream, "%s", line);
}

int16 usageFailure() {
  usage();
  return 1;
}

int16 outOfMemory() {
  ConsolePrintf(consoleErrorStream, "Out of memory.\n");
  return 1;
}

const char *programNameOf(const char *arg0) {
  if (arg0 == nullptr) return "java";
  const char *slash = std::strrchr(arg0, '\\');
  return slash != nullptr ? slash + 1 : arg0;
}

bool startsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Room for one more pair with a zero slot after it: the list doubles
// while fewer than three free slots remain.
bool growProperties() {
  PropertyList &p = g_properties;
  if (p.capacity - p.count >= 3) return true;
  const uint32 capacity = p.capacity == 0 ? kFirstPropertyTexts : uint32{p.capacity} * 2;
  if (capacity > UINT16_MAX) return false;
  auto **texts = static_cast<char **>(rt_calloc(capacity, sizeof(char *)));
  if (texts == nullptr) return false;
  if (p.texts != nullptr) std::memcpy(texts, p.texts, p.count * sizeof(char *));
  rt_free(p.texts);
  p.texts = texts;
  p.capacity = static_cast<uint16>(capacity);
  return true;
}

// "-Dname=value": the name before the first '=', the value after it
// (empty without one).
bool addProperty(const char *definition) {
  const char *equals = std::strchr(definition, '=');
  const size_t nameLength = equals != nullptr ? static_cast<size_t>(equals - definition) : std::strlen(definition);
  if (!growProperties()) return false;
  char *name = rt_strndup(definition, nameLength);
  char *value = rt_strdup(equals != nullptr ? equals + 1 : "");
  if (name == nullptr || value == nullptr) {
    rt_free(name);
    rt_free(value);
    return false;
  }
  g_properties.texts[g_properties.count++] = name;
  g_properties.texts[g_properties.count++] = value;
  sysSetLauncherProperties(g_properties.texts);
  return true;
}

// The settings the options gather besides the start-up record.
struct LaunchOptions {
  JavaVMInitArgs args;
  int32 nativeMethods = 0;
  int classIndex = 0;  // 0: no class named
  LaunchOptions() = default;
  LaunchOptions(const LaunchOptions &) = delete;
  LaunchOptions &operator=(const LaunchOptions &) = delete;
  // The class path the host's hook answered for -classpath.
  ~LaunchOptions() { rt_free(ownedClassPath); }
  char *ownedClassPath = nullptr;
};

enum class OptionResult { Next, ConsumedTwo, Fail, Done, Illegal, OutOfMemory };

// The number after an option's prefix, as ParseSize reads it, when it
// passes `test`.
bool sizeOption(const char *arg, const char *prefix, int32 smallest, int32 *out) {
  if (!startsWith(arg, prefix)) return false;
  const int32 size = ParseSize(arg + std::strlen(prefix));
  if (size < smallest) return false;
  *out = size;
  return true;
}

OptionResult takeOption(LaunchOptions *o, int argc, char **argv, int i) {
  const char *arg = argv[i];
  JavaVMInitArgs &a = o->args;
  int32 number = 0;
  auto is = [arg](const char *name) { return std::strcmp(arg, name) == 0; };
  if (is("-v") || is("-verbose")) a.verbose = 1;
  else if (is("-debuggable")) {
  } else if (sizeOption(arg, "-debugport", 0, &number)) a.debugPort = number;
  else if (is("-noasyncgc")) a.disableAsyncGC = 1;
  else if (is("-verbosegc")) a.enableVerboseGC = 1;
  else if (is("-noclassgc")) a.enableClassGC = 0;
  else if (is("-verify")) a.verifyMode = 2;
  else if (is("-verifyremote")) a.verifyMode = 1;
  else if (is("-noverify")) a.verifyMode = 0;
  else if (is("-tracegc")) {
  } else if (is("-prof=jcov") || (startsWith(arg, "-prof=jcov:") && arg[11] != '\0')) {
  } else if (is("-cs") || is("-checksource")) a.checkSource = 1;
  else if (sizeOption(arg, "-ss", kSmallestSize, &number)) a.nativeStackSize = number;
  else if (sizeOption(arg, "-oss", kSmallestSize, &number)) a.javaStackSize = number;
  else if (sizeOption(arg, "-ms", kSmallestSize, &number)) a.minHeapSize = number;
  else if (sizeOption(arg, "-mx", kSmallestSize, &number)) a.maxHeapSize = number;
  else if (sizeOption(arg, "-nm", 0, &number)) o->nativeMethods = number;
  else if (sizeOption(arg, "-ts", 1, &number)) {
  } else if (startsWith(arg, "-D")) {
    if (!addProperty(arg + 2)) return OptionResult::OutOfMemory;
  } else if (startsWith(arg, "-classpath")) {
    if (i + 1 >= argc) {
      ConsolePrintf(consoleErrorStream, "-classpath requires class path specification\n");
      return OptionResult::Fail;
    }
    a.classpath = argv[i + 1];
    return OptionResult::ConsumedTwo;
  } else if (is("-addpath")) {
    if (i + 1 >= argc) {
      ConsolePrintf(consoleErrorStream, "+classpath requires class path specification\n");
      return OptionResult::Fail;
    }
    return OptionResult::ConsumedTwo;  // added once the class path is settled
  } else if (is("-h") || is("-help") || is("-?")) {
    usage();
    return OptionResult::Done;
  } else if (is("-version")) {
    ConsolePrintf(consoleErrorStream, "%s version %d\n", g_programName, static_cast<int>(kVersion));
    return OptionResult::Done;
  } else {
    return OptionResult::Illegal;
  }
  return OptionResult::Next;
}

// The option loop: -1 when the options end in a class name (o->classIndex),
// else the launcher's result.
int16 readOptions(LaunchOptions *o, int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') {
      o->classIndex = i;
      return -1;
    }
    switch (takeOption(o, argc, argv, i)) {
      case OptionResult::Next: break;
      case OptionResult::ConsumedTwo: ++i; break;
      case OptionResult::Fail: return usageFailure();
      case OptionResult::Done: return 0;
      case OptionResult::OutOfMemory: return outOfMemory();
      case OptionResult::Illegal:
        errorLine("%s: illegal argument\n", argv[i]);
        return usageFailure();
    }
  }
  return usageFailure();
}

// A String of a program argument in the platform encoding; one longer
// than a conversion takes is converted in pieces and joined.  Null when
// memory runs out.
Hjava_lang_String *argumentString(const char *text) {
  const size_t length = std::strlen(text);
  if (length <= kConversionMax) return makeJavaStringFromPlatformCString(text, static_cast<uint16>(length));
  auto *chars = static_cast<unicode *>(rt_malloc(length * sizeof(unicode)));
  if (chars == nullptr) return nullptr;
  int32 count = 0;
  for (size_t at = 0; at < length; at += kArgumentPiece) {
    const size_t n = length - at < kArgumentPiece ? length - at : kArgumentPiece;
    Hjava_lang_String *piece = makeJavaStringFromPlatformCString(text + at, static_cast<uint16>(n));
    if (piece == nullptr) {
      rt_free(chars);
      return nullptr;
    }
    const int32 pieceLength = javaStringLength(piece);
    javaString2unicode(piece, chars + count, static_cast<uint16>(pieceLength));
    count += pieceLength;
  }
  Hjava_lang_String *joined = makeJavaStringOfChars(chars, count);
  rt_free(chars);
  return joined;
}

// The Java program's arguments as a String array; null with
// OutOfMemoryError pending when an allocation fails, or with what the
// platform encoding's converter raised (an encoding the class library
// lacks) when an argument could not be converted.
HArray *programArguments(ExecEnv *ee, int count, char **texts) {
  HArray *array = ArrayAlloc(T_CLASS, count);
  if (array == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  *ArrayElementClassSlot(array) = classJavaLangString;
  for (int i = 0; i < count; ++i) {
    Hjava_lang_String *text = argumentString(texts[i]);
    if (exceptionOccurred(ee)) return nullptr;
    if (text == nullptr) {
      SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
      return nullptr;
    }
    *static_cast<HObject **>(ArrayElementAddress(array, i)) = reinterpret_cast<HObject *>(text);
  }
  return array;
}

// An exception main left: the thread's group hears of it; without a group
// it is described on the console.  Either way the result is 1.  The trace
// finds its methods by their code, and once main has returned nothing else
// may hold the main class: the report keeps it on the stack, or a
// collection while the trace is printed unloads it and its frames print
// as "at " alone.
int16 reportUncaught(ExecEnv *ee, ClassHandle *mainClass) {
  ClassHandle *volatile heldForTrace = mainClass;
  static_cast<void>(heldForTrace);
  HObject *exception = ee->exception;
  HObject *thread = ee->thread;
  exceptionClear(ee);
  HObject *group = thread != nullptr ? static_cast<Classjava_lang_Thread *>(thread->body)->group : nullptr;
  if (group == nullptr) {
    ee->exceptionKind = 1;
    ee->exception = exception;
    exceptionDescribe(ee);
    exceptionClear(ee);
    return 1;
  }
  execute_java_dynamic_method(ee, group, "uncaughtException", "(Ljava/lang/Thread;Ljava/lang/Throwable;)V",
                              thread, exception);
  if (exceptionOccurred(ee)) {
    exceptionDescribe(ee);
    exceptionClear(ee);
  }
  return 1;
}

// After "Can't find class": each archive of the class path that cannot be
// read, which may be where the class was meant to come from.
void tellUnreadableArchives() {
  cpe_t **entries = GetClassPathEntries();
  for (cpe_t **e = entries; e != nullptr && *e != nullptr; ++e) {
    if ((*e)->type == CPE_DIR || OpenClassPathArchive(*e)) continue;
    const char *why = zip_LastFailure();
    ConsolePrintf(consoleErrorStream, "  (%s on the class path cannot be read as an archive: %s)\n", (*e)->path,
                  why != nullptr ? why : "it cannot be opened");
  }
}

// The main class was not had: "Can't find class" when it is nowhere, else
// what stopped it (a class file of another version, a verifier's error)
// as the uncaught exception it is.
int16 classNotLoaded(ExecEnv *ee, const char *dotted) {
  if (!exceptionOccurred(ee)) {
    errorLine("Can't find class %s\n", dotted);
    tellUnreadableArchives();
    return 1;
  }
  exceptionDescribe(ee);
  exceptionClear(ee);
  return 1;
}

// Steps after the VM exists: the class, main, the call and the wait.  Its
// frame lies below launch's, where PR_Init put the top of the stack the
// collector scans, so the objects it holds are seen; it is never inlined
// into launch.
__attribute__((noinline)) int16 runMain(JavaVM *vm, JNIEnv *env, const LaunchOptions &o, int argc, char **argv) {
  ExecEnv *ee = jni_Env(env);
  const char *given = argv[o.classIndex];
  char dotted[kDottedNameMax + 1];
  std::strncpy(dotted, given, kDottedNameMax);
  dotted[kDottedNameMax] = '\0';
  const size_t length = std::strlen(given);
  char *name = rt_strndup(given, length);
  if (name == nullptr) return outOfMemory();
  for (char *c = name; *c != '\0'; ++c)
    if (*c == '.') *c = '/';
  ClassHandle *cb = FindClass(ee, name, PR_TRUE);
  rt_free(name);
  if (cb == nullptr) return classNotLoaded(ee, dotted);
  if (FindClass(ee, "java/lang/Compiler", PR_TRUE) == nullptr) exceptionClear(ee);
  const char *message = nullptr;
  MethodBlock *mb = FindMainMethod(cb, &message);
  if (mb == nullptr) {
    ConsolePrintf(consoleErrorStream, "In class %s: %s\n", dotted, message);
    return 1;
  }
  int16 result = 0;
  if (HArray *arguments = programArguments(ee, argc - o.classIndex - 1, argv + o.classIndex + 1)) {
    std::fenv_t floating;
    std::fegetenv(&floating);
    do_execute_java_method(ee, cb, nullptr, nullptr, mb, PR_TRUE, arguments);
    std::fesetenv(&floating);
  }
  if (exceptionOccurred(ee)) result = reportUncaught(ee, cb);
  WaitForUserThreads();
  runEndHook();
  if (vm->functions->DestroyJavaVM(vm) != 0) {
    ConsolePrintf(consoleErrorStream, "error destroying vm\n");
    return 1;
  }
  return result;
}

// The class path of -classpath, else CLASSPATH, then what each -addpath
// before the class name adds, each through the host's hook: -1 when
// settled, else the result (the hook said why; the usage follows an
// option's refusal).
int16 settleClassPath(LaunchOptions *o, char **argv) {
  if (g_classPathHook != nullptr) {
    if (o->args.classpath != nullptr) {
      o->ownedClassPath = g_classPathHook("-classpath", o->args.classpath);
      if (o->ownedClassPath == nullptr) return usageFailure();
      o->args.classpath = o->ownedClassPath;
    } else {
      char *path = g_classPathHook("CLASSPATH", CLASSPATH());
      if (path == nullptr) return 1;
      setCLASSPATH(path);
    }
  }
  for (int i = 1; i < o->classIndex; ++i) {
    const bool adds = std::strcmp(argv[i], "-addpath") == 0;
    if (!adds && !startsWith(argv[i], "-classpath")) continue;
    ++i;  // the option's value, never an option
    if (!adds) continue;
    char *added = g_classPathHook != nullptr ? g_classPathHook("-addpath", argv[i]) : rt_strdup(argv[i]);
    if (added == nullptr) return g_classPathHook != nullptr ? usageFailure() : outOfMemory();
    sysAddToClassPath(added);
    rt_free(added);
  }
  return -1;
}

__attribute__((noinline)) int16 launch(int argc, char **argv) {
  LaunchOptions o;
  JNI_GetDefaultJavaVMInitArgs(&o.args);
  o.args.exit = LauncherExitHook;
  const int16 early = readOptions(&o, argc, argv);
  if (early >= 0) return early;
  const int16 settled = settleClassPath(&o, argv);
  if (settled >= 0) return settled;
  if (std::strchr(argv[o.classIndex], '/') != nullptr) {
    errorLine("Invalid class name: %s\n", argv[o.classIndex]);
    return usageFailure();
  }
  PR_Init("javai", 5, 0, 0, 0);
  JavaVM *vm = nullptr;
  JNIEnv *env = nullptr;
  if (JNI_CreateJavaVM(&vm, &env, &o.args) != 0) return 1;
  return runMain(vm, env, o, argc, argv);
}

// An argument file's text split at runs of white space, appended to the
// vector.
struct ArgumentVector {
  char **items = nullptr;
  int count = 0;
  int capacity = 0;
  ArgumentVector() = default;
  ArgumentVector(const ArgumentVector &) = delete;
  ArgumentVector &operator=(const ArgumentVector &) = delete;
  // Entry 0 is the program name, which the vector does not own.
  ~ArgumentVector() {
    for (int i = 1; i < count; ++i) rt_free(items[i]);
    rt_free(items);
  }
  bool add(char *item) {
    if (count == capacity) {
      const int grown = capacity == 0 ? kFirstArgVector : capacity * 2;
      // rt_calloc takes 16-bit counts: the vector goes past 65,535 entries.
      const size_t bytes = (static_cast<size_t>(grown) + 1) * sizeof(char *);
      auto **larger = static_cast<char **>(rt_malloc(bytes));
      if (larger == nullptr) return false;
      std::memset(larger, 0, bytes);
      if (items != nullptr) std::memcpy(larger, items, static_cast<size_t>(count) * sizeof(char *));
      rt_free(items);
      items = larger;
      capacity = grown;
    }
    items[count++] = item;
    return true;
  }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The file's whole content in a buffer that starts at 1,024 bytes and
// doubles when full: null when it cannot be read or memory runs out.
char *readWhole(INT16 handle, int32 *size, bool *noMemory) {
  int32 capacity = kFirstArgBuffer;
  int32 used = 0;
  auto *buffer = static_cast<char *>(rt_malloc(static_cast<size_t>(capacity)));
  for (;;) {
    if (buffer == nullptr) {
      *noMemory = true;
      return nullptr;
    }
    if (used == capacity) {
      if (capacity > INT32_MAX / 2) {
        rt_free(buffer);
        *noMemory = true;
        return nullptr;
      }
      capacity *= 2;
      auto *larger = static_cast<char *>(rt_realloc(buffer, static_cast<size_t>(capacity)));
      if (larger == nullptr) rt_free(buffer);
      buffer = larger;
      continue;
    }
    const UINT piece = static_cast<UINT>(capacity - used < static_cast<int32>(kReadPiece) ? capacity - used : kReadPiece);
    const LONG n = dos_read(handle, buffer + used, piece);
    if (n <= 0) break;
    used += n;
  }
  *size = used;
  return buffer;
}

// Splits the content into arguments (each its own text): the characters
// before each run of white space, then what follows the last run.
bool splitArguments(const char *text, int32 size, ArgumentVector *v) {
  int32 start = 0;
  for (int32 i = 0; i <= size; ++i) {
    if (i < size && !isSpace(text[i])) continue;
    if (i < size || i > start) {
      char *item = rt_strndup(text + start, static_cast<size_t>(i - start));
      if (item == nullptr || !v->add(item)) {
        rt_free(item);
        return false;
      }
    }
    while (i + 1 < size && isSpace(text[i + 1])) ++i;
    start = i + 1;
  }
  return true;
}

int16 readArgumentFiles(int argc, char **argv, ArgumentVector *v) {
  if (!v->add(const_cast<char *>(g_programName))) return outOfMemory();
  for (int i = 2; i < argc; ++i) {
    const INT16 handle = dos_open(argv[i], DOS_O_RDONLY, 0);
    if (handle < 0) {
      errorLine("unable to open argument file %s", argv[i]);
      return 1;
    }
    int32 size = 0;
    bool noMemory = false;
    char *text = readWhole(handle, &size, &noMemory);
    const bool split = text != nullptr && splitArguments(text, size, v);
    rt_free(text);
    if (dos_close(handle) != 0) {
      errorLine("error closing response file %s\n", argv[i]);
      return 1;
    }
    if (!split) return outOfMemory();
  }
  return -1;
}

}  // namespace

extern "C" {

int32 ParseSize(const char *text) {
  int64 number = 0;
  int64 multiplier = 1;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      number = number * 10 + (*c - '0');
      if (number > INT32_MAX) return -1;
    } else if (*c == 'k' || *c == 'K') {
      multiplier = 1024;
    } else if (*c == 'm' || *c == 'M') {
      multiplier = 1048576;
    } else {
      return -1;
    }
  }
  const int64 size = number * multiplier;
  return size > INT32_MAX ? -1 : static_cast<int32>(size);
}

void SetLauncherEndHook(LauncherEndHook hook) { g_endHook = hook; }

void SetLauncherClassPathHook(LauncherClassPathHook hook) { g_classPathHook = hook; }

void LauncherExitHook(int32 code) {
  runEndHook();
  std::fflush(nullptr);
  _MD_Exit(static_cast<intn>(code));
}

int16 start_java(int argc, char **argv) {
  if (const char *classPath = rt_getenv("CLASSPATH")) {
    if (char *copy = rt_strdup(classPath)) setCLASSPATH(copy);
  }
  g_programName = programNameOf(argc > 0 ? argv[0] : nullptr);
  if (argc > 1 && std::strcmp(argv[1], "-argfile") == 0) {
    if (argc <= 2) {
      ConsolePrintf(consoleErrorStream, "-argfile requires argfile specification\n");
      return usageFailure();
    }
    ArgumentVector v;
    const int16 failed = readArgumentFiles(argc, argv, &v);
    if (failed >= 0) return failed;
    return launch(v.count, v.items);
  }
  return launch(argc, argv);
}

char *privateGetenv(const char *name) { return rt_getenv(name); }

intn privatePutenv(const char *text) { return rt_putenv(text); }

}  // extern "C"

// The library's entry and exit: nothing to set up or tear down.
intn LibMain(HINSTANCE, WORD, WORD, char *) { return 1; }

intn WEP(intn) { return 1; }
