// jvsys.cpp: the system layer (see beanvm16/jvsys.h).

#include "beanvm16/jvsys.h"

#include <ffi.h>

#include <cstring>

#include "basert16/prcmon.h"
#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "basert16/prmon.h"
#include "basert16/prprf.h"
#include "basert16/prsystem.h"
#include "basert16/prthread.h"
#include "basert16/prtime.h"
#include "beanvm16/jvconsole.h"
#include "jvsig.h"
#include "win16/debug.h"
#include "jvhooks.h"

namespace {

constexpr int32 kConsolePiece = 32;
constexpr int32 kStandardOutputWord = 2;
constexpr int32 kStandardErrorWord = 3;
constexpr int32 kClosedWord = -1;
constexpr intn kBinary = DOS_O_BINARY;
// Values this close to 0 cannot be objects.
constexpr int32 kSmallestPointer = 1000;
// The most arguments a Java method has (255 words) plus env and class.
constexpr int kMaxNativeArgs = 258;

PRMonitor *g_attachLock = nullptr;
JavaConsoleWriter g_consoleWriter = nullptr;
VMExitHook g_exitHook = nullptr;
char *g_debugAgentClass = nullptr;

// The runtime handle of a descriptor word; -1 when it holds none.
int32 handleOf(const int32 *fd) { return *fd > 0 ? *fd - 1 : -1; }

int32 invalidHandle() {
  SignalError(EE(), "java/io/IOException", "invalid file handle");
  return -1;
}

void printConsole(const char *bytes, int32 count) {
  char piece[kConsolePiece + 1];
  for (int32 total = 0; total < count;) {
    int32 length = count - total < kConsolePiece ? count - total : kConsolePiece;
    std::memcpy(piece, bytes + total, static_cast<size_t>(length));
    piece[length] = '\0';
    rt_printf("%s", piece);
    total += length;
  }
}

void writeConsole(int32 word, const char *bytes, int32 count) {
  if (g_consoleWriter != nullptr) g_consoleWriter(word - 1, bytes, count);
  else printConsole(bytes, count);
}

// One Java type of a signature, as libffi passes it.
ffi_type *ffiTypeOf(char letter) {
  switch (letter) {
    case 'Z': return &ffi_type_uint8;
    case 'B': return &ffi_type_sint8;
    case 'C': return &ffi_type_uint16;
    case 'S': return &ffi_type_sint16;
    case 'I': return &ffi_type_sint32;
    case 'F': return &ffi_type_float;
    case 'J': return &ffi_type_sint64;
    case 'D': return &ffi_type_double;
    case 'V': return &ffi_type_void;
    default: return &ffi_type_pointer;  // L... and [...
  }
}

bool isWide(char letter) { return letter == 'J' || letter == 'D'; }

// Stores the native result as Java words: sub-word integers are extended
// as their Java type is (boolean and char zero, byte and short sign).
uint32 *storeResult(char letter, const void *result, uint32 *at) {
  const ffi_arg word = *static_cast<const ffi_arg *>(result);
  switch (letter) {
    case 'V': return at;
    case 'Z': *at = static_cast<uint8>(word); return at + 1;
    case 'B': *at = static_cast<uint32>(static_cast<int32>(static_cast<int8>(word))); return at + 1;
    case 'C': *at = static_cast<uint16>(word); return at + 1;
    case 'S': *at = static_cast<uint32>(static_cast<int32>(static_cast<int16>(word))); return at + 1;
    case 'F': std::memcpy(at, result, 4); return at + 1;
    case 'J':
    case 'D': std::memcpy(at, result, 8); return at + 2;
    default: *at = static_cast<uint32>(word); return at + 1;
  }
}

}  // namespace

// Monitors and locks.

int32 sysMonitorSize(void) { return sizeof(PRMonitor); }

int32 sysMonitorInit(sys_mon_t *monitor, const char *name) {
  *reinterpret_cast<uint32 *>(monitor) = 0;
  PR_InitMonitor(monitor, 0, name);
  return 0;
}

int32 sysNamedLockInit(sys_mon_t *monitor, const char *name) { return sysMonitorInit(monitor, name); }

int32 sysMonitorEnter(sys_mon_t *monitor) {
  PR_EnterMonitor(monitor);
  return 0;
}

int32 sysMonitorExit(sys_mon_t *monitor) { return PR_ExitMonitor(monitor) == 0 ? 0 : -1; }

bool16 sysMonitorEntered(sys_mon_t *monitor) { return PR_InMonitor(monitor); }

// Object monitors.  An object's monitor is held "thinly" (in its slot of
// a small table, without the monitor cache) while one thread alone uses it
// and nobody waits on it; it moves to the runtime's cached monitor of the
// object's handle on contention (another thread enters it), on a slot
// shared with another object, and on a wait.  One processor thread and
// switches only inside runtime calls make every slot step atomic.
//
// Invariant: while a slot's `cached` count is 0, its objects have no cache
// use, and its `object` (when set) is held thinly by `owner`, `count`
// times; while the count is above 0, every object of the slot goes through
// the cache, and the count is at least the cache uses of the slot's
// objects not yet ended (enters, waiting enterers and waiters).
namespace {

struct MonitorSlot {
  HObject *object;   // held thinly, or null
  PRThread *owner;   // its owner
  uint32 count;      // its entries
  uint32 cached;     // cache uses of the slot's objects (see above)
};

constexpr uint32 kMonitorSlots = 1024;
MonitorSlot g_monitorSlots[kMonitorSlots];

MonitorSlot &slotOf(HObject *object) {
  return g_monitorSlots[(reinterpret_cast<uintptr_t>(object) >> 3) & (kMonitorSlots - 1)];
}

// The slot's thin holder becomes the owner of the cached monitor, with its
// entries; false (nothing changed) when the cache has no entry for it.
bool inflate(MonitorSlot &s) {
  constexpr uint32 kMostEntries = 0x7FFF;  // a monitor's 16-bit count
  if (s.object == nullptr) return true;
  if (s.count > kMostEntries) return false;
  if (PR_CEnterMonitorFor(s.object, s.owner, static_cast<intn>(s.count)) != 0) return false;
  s.cached += s.count;
  s.object = nullptr;
  s.owner = nullptr;
  s.count = 0;
  return true;
}

// Whether the calling thread holds the object thinly.
bool heldThinly(const MonitorSlot &s, HObject *object) {
  return s.cached == 0 && s.object == object && s.owner == PR_CurrentThread();
}

}  // namespace

int16 monitorEnter(HObject *object) {
  MonitorSlot &s = slotOf(object);
  if (s.cached == 0) {
    PRThread *me = PR_CurrentThread();
    if (s.object == nullptr) {
      s.object = object;
      s.owner = me;
      s.count = 1;
      return 0;
    }
    if (s.object == object && s.owner == me) {
      ++s.count;
      return 0;
    }
    if (!inflate(s)) return -1;
  }
  ++s.cached;  // counted before it may block, as the cache counts it
  if (PR_CEnterMonitor(object) == 0) return 0;
  --s.cached;
  return -1;
}

int16 monitorExit(HObject *object) {
  MonitorSlot &s = slotOf(object);
  if (s.cached == 0) {
    if (!heldThinly(s, object)) return -1;
    if (--s.count == 0) s.object = nullptr;
    return 0;
  }
  const intn result = PR_CExitMonitor(object);
  if (result == 0) --s.cached;
  return static_cast<int16>(result);
}

void monitorNotify(HObject *object) {
  // Nobody waits on an object held thinly.
  if (heldThinly(slotOf(object), object)) return monitorCheckResult(0);
  monitorCheckResult(PR_CNotify(object));
}

void monitorNotifyAll(HObject *object) {
  if (heldThinly(slotOf(object), object)) return monitorCheckResult(0);
  monitorCheckResult(PR_CNotifyAll(object));
}

void monitorWait(HObject *object, int32 millis) {
  int64 micros = millis == -1 ? LL_MAXINT : int64{static_cast<uint32>(millis)} * 1000;
  MonitorSlot &s = slotOf(object);
  if (heldThinly(s, object) && !inflate(s)) return monitorCheckResult(-1);
  monitorCheckResult(PR_CWait(object, micros));
}

void ReleaseThinMonitors(PRThread *thread) {
  for (MonitorSlot &s : g_monitorSlots) {
    if (s.cached == 0 && s.object != nullptr && s.owner == thread) s = MonitorSlot{};
  }
}

void monitorCheckResult(intn result) {
  ExecEnv *ee = EE();
  if (result != 0) {
    SignalError(ee, "java/lang/IllegalMonitorStateException", "current thread not owner");
  } else if (PR_PendingException(PR_CurrentThread()) != 0 && !exceptionOccurred(ee)) {
    SignalError(ee, "java/lang/ThreadDeath", "thread tried to proceed after being stopped");
  }
}

void sysAttachThreadLock(void) {
  if (g_attachLock == nullptr) g_attachLock = PR_NewNamedMonitor("attach-thread-lock");
  PR_EnterMonitor(g_attachLock);
}

void sysAttachThreadUnlock(void) { PR_ExitMonitor(g_attachLock); }

// Clocks and the calendar.

int64 sysTimeMillis(void) { return PR_NowMS(); }

uint32 sysMillisLow(void) { return static_cast<uint32>(PR_NowMS()); }

SysTm *sysGmtime(const int32 *seconds, SysTm *tm) {
  PRExplodedTime t;
  PR_ExplodeTime(&t, PR_ToGMT(int64{*seconds} * 1000000));
  tm->tm_sec = t.tm_sec;
  tm->tm_min = t.tm_min;
  tm->tm_hour = t.tm_hour;
  tm->tm_mday = t.tm_mday;
  tm->tm_mon = t.tm_month;
  tm->tm_year = static_cast<int16>(t.tm_year - 1900);
  tm->tm_wday = t.tm_wday;
  tm->tm_yday = t.tm_yday;
  tm->tm_isdst = t.tm_isdst;
  return tm;
}

// Descriptor words.

void sysFdInit(int32 *fd, int32 handle) { *fd = handle + 1; }

int32 sysFdOpen(int32 *fd, const char *name, int32 flags, int32 mode) {
  intn handle = PR_OpenFile(name, static_cast<intn>(flags | kBinary), static_cast<intn>(mode));
  if (handle < 0) return -1;
  *fd = handle + 1;
  return handle;
}

int32 sysFdClose(int32 *fd) {
  int32 handle = handleOf(fd);
  int32 result = handle >= 0 ? PR_CLOSE(static_cast<intn>(handle)) : -1;
  *fd = kClosedWord;
  return result;
}

int32 sysFdRead(int32 *fd, void *buffer, int32 count) {
  int32 handle = handleOf(fd);
  if (handle < 0) return invalidHandle();
  return PR_READ(static_cast<intn>(handle), buffer, count);
}

int32 sysFdWrite(int32 *fd, const void *buffer, int32 count) {
  if (*fd == kStandardOutputWord || *fd == kStandardErrorWord) {
    if (count > 0) writeConsole(*fd, static_cast<const char *>(buffer), count);
    return count;
  }
  int32 handle = handleOf(fd);
  if (handle < 0) return invalidHandle();
  return PR_WRITE(static_cast<intn>(handle), buffer, count);
}

int32 sysFdAvailable(int32 *fd, int32 *count) {
  int32 handle = handleOf(fd);
  if (handle < 0) return invalidHandle();
  return PR_Available(static_cast<intn>(handle), count) ? 0 : -1;
}

int32 sysFdSeek(int32 *fd, int32 offset, int32 whence) {
  int32 handle = handleOf(fd);
  if (handle < 0) return invalidHandle();
  return dos_lseek(static_cast<INT16>(handle), offset, static_cast<INT16>(whence));
}

void sysFdSync(int32 *) { SignalError(EE(), "java/lang/InternalError", "sync not supported"); }

int32 sysOpenWithStatus(const char *name, int32, int32, W16Stat *status) {
  if (name == nullptr || status == nullptr) return -2;
  intn handle = PR_OpenFile(name, kBinary, 0);
  if (handle < 0) return -2;
  if (dos_fstat(handle, status) != 0) {
    PR_CLOSE(handle);
    return -2;
  }
  return handle;
}

JavaConsoleWriter sysSetJavaConsoleWriter(JavaConsoleWriter writer) {
  JavaConsoleWriter previous = g_consoleWriter;
  g_consoleWriter = writer;
  return previous;
}

// Native libraries.

void sysBuildLibName(char *buffer, int32 size, const char *directory, const char *name) {
  char *full = PR_GetLibName(directory, name);
  if (size > 0) {
    std::strncpy(buffer, full != nullptr ? full : "", static_cast<size_t>(size));
    buffer[size - 1] = '\0';
  }
  rt_free(full);
}

char *sysGetLibraryPath(void) {
  const char *path = PR_GetLibraryPath();
  return path != nullptr ? rt_strdup(path) : nullptr;
}

bool16 sysLoadLibrary(const char *path) { return PR_LoadLibrary(path) != nullptr; }

void *sysFindLibraryEntry(const char *name, PRLibrary **library) {
  return PR_FindSymbolAndLibrary(name, library);
}

int16 sysDecorateNativeName(char *buffer, int32 size, MethodBlock *mb, int32 mode) {
  if (mode == 1) return 1;
  if (mode != 0) return 0;
  int32 length = static_cast<int32>(std::strlen(buffer));
  if (length >= size - 7) return 0;
  int32 bytes = 4 * (mb->args_size + ((mb->fb.access & ACC_STATIC) != 0 ? 2 : 1));
  std::memmove(buffer + 1, buffer, static_cast<size_t>(length) + 1);
  buffer[0] = '_';
  vmFormatString(buffer + length + 1, 6, "@%ld", static_cast<long>(bytes));
  return 1;
}

uint32 *sysInvokeNative(void *env, void *function, uint32 *args, const char *signature,
                        int32 argWords, void *clazz) {
  ffi_type *types[kMaxNativeArgs];
  void *values[kMaxNativeArgs];
  int count = 0;
  types[count] = &ffi_type_pointer;
  values[count++] = &env;
  // A static method gets its class; an instance method's receiver is
  // argument word 0, ahead of the signature's arguments.
  int32 word = 0;
  types[count] = &ffi_type_pointer;
  if (clazz != nullptr) {
    values[count++] = &clazz;
  } else if (argWords > 0) {
    values[count++] = &args[word++];
  }
  const char *p = signature + 1;  // past '('
  while (*p != ')' && count < kMaxNativeArgs) {
    const char *next = jv_SkipSignatureType(p);
    if (next == nullptr) break;
    char letter = *p == '[' ? 'L' : *p;
    int32 width = isWide(letter) ? 2 : 1;
    if (word + width > argWords) break;
    types[count] = ffiTypeOf(letter);
    values[count++] = &args[word];
    word += width;
    p = next;
  }
  char resultLetter = *p == ')' ? (p[1] == '[' ? 'L' : p[1]) : 'V';
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), ffiTypeOf(resultLetter),
                   types) != FFI_OK)
    return args;
  alignas(8) uint8 result[sizeof(ffi_arg) > 8 ? sizeof(ffi_arg) : 8] = {};
  ffi_call(&cif, FFI_FN(function), result, values);
  return storeResult(resultLetter, result, args);
}

// Debugger, start-up defaults and exit.

void sysSetDebugAgentClass(const char *className) {
  rt_free(g_debugAgentClass);
  g_debugAgentClass = className != nullptr ? rt_strdup(className) : nullptr;
}

int16 sysStartDebugger(int32 port) {
  if (port < 0) return 0;
  ExecEnv *ee = EE();
  const char *name = g_debugAgentClass != nullptr ? g_debugAgentClass : "";
  ClassHandle *agent = FindClass(ee, name, PR_TRUE);
  if (agent == nullptr) {
    if (exceptionOccurred(ee)) {
      exceptionDescribe(ee);
      exceptionClear(ee);
    }
    ConsolePrintf(consoleErrorStream, "Can't find class %s\n", name);
    return -1;
  }
  execute_java_static_method(ee, agent, "boot", "(I)V", port);
  if (!exceptionOccurred(ee)) return 0;
  exceptionDescribe(ee);
  exceptionClear(ee);
  return -1;
}

int32 sysGetDefaultJavaVMInitArgs(JavaVMInitArgs *args) {
  args->nativeStackSize = 0;
  args->minHeapSize = 0;
  args->maxHeapSize = 0;
  args->vfprintf = DefaultVfprintfHook;
  return 0;
}

int32 DefaultVfprintfHook(FILE *stream, const char *format, va_list args) {
  if (stream != nullptr) return vfprintf(stream, format, args);
  char *text = PR_vsmprintf(format, args);
  if (text == nullptr) return 0;
  OutputDebugString(text);
  int32 length = static_cast<int32>(std::strlen(text));
  rt_free(text);
  return length;
}

VMExitHook sysSetExitHook(VMExitHook hook) {
  g_exitHook = hook;
  return hook;
}

void sysExit(int32 code) {
  if (g_exitHook != nullptr) g_exitHook(code);
  PR_Exit();
}

void sysAbort(void) { PR_Abort(); }

void sysPinObject(void *) {}

void sysUnpinObject(void *) {}

bool16 sysIsValidHandle(HObject *) { return 1; }

bool16 sysIsValidPointer(int32 value) { return value <= -kSmallestPointer || value >= kSmallestPointer; }

void sysSocketInit(void) {}
