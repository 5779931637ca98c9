// jvexcept.cpp: raising exceptions, stack traces, handler search and the
// object describer (see beanvm16/jvexcept.h).

#include "beanvm16/jvexcept.h"

#include <cstring>

#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "jvhooks.h"
#include "beanvm16/jvconsole.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

namespace {

// SignalError falls back on this class when the one it was asked for cannot be found, and passes
// the caller's message along with it.
constexpr const char kUnknownError[] = "java/lang/UnknownError";
constexpr size_t kTraceLine = 126;
constexpr size_t kNameBuffer = 256;
constexpr uint32 kStaticBodyBytes = 64;

// The static exceptions: a handle and a body each, live for the VM's life.
struct StaticException {
  const char *className;
  JHandle handle;
  // Serves as the object's field storage, so raising one of these needs no call to ObjectAlloc.
  uint32 body[kStaticBodyBytes / 4];
};
// GetStaticException picks an entry by index - 1, so the order here has to follow the STATIC_
// constants.
StaticException g_static[] = {
    {"java/lang/NoClassDefFoundError", {nullptr, 0}, {}},
    {"java/lang/OutOfMemoryError", {nullptr, 0}, {}},
};

// DescribeObject returns this one buffer for whatever it describes, so a caller has to use or copy
// the text before the next call overwrites it.
char g_describe[DESCRIBE_BUFFER];

Classjava_lang_Throwable *throwableOf(HObject *h) { return static_cast<Classjava_lang_Throwable *>(h->body); }

// Replaces whatever was pending without looking at it. The kind alone marks an exception as
// pending: exceptionOccurred does not read the object.
void raise(ExecEnv *ee, HObject *exception) {
  ee->exceptionKind = 1;
  ee->exception = exception;
}

// The class of an object (java/lang/Object's for an array).
ClassHandle *classOfObject(HObject *h) {
  // A non-zero array type means the methods word is no method table pointer, so arrays must be
  // ruled out before the cast below.
  if (ArrayTypeOfMethods(h->methods) != 0) return classJavaLangObject;
  return reinterpret_cast<const MethodTable *>(h->methods)->classdescriptor;
}

// Walks the superclass chain starting at cb itself, so a class counts as its own subclass.
// Interfaces are not looked at.
bool isSubclassOf(ClassHandle *cb, ClassHandle *super) {
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass)
    if (k == super) return true;
  return false;
}

// Null on either side gives false, so a well-known class that has not been found yet matches
// nothing. Arrays give false too, even for java/lang/Object.
bool isInstanceOf(HObject *h, ClassHandle *cb) {
  return h != nullptr && cb != nullptr && ArrayTypeOfMethods(h->methods) == 0 && isSubclassOf(classOfObject(h), cb);
}

// traceStart, CountJavaFrames and FillInStackTrace all skip frames without a method by this test,
// which keeps the counted length and the stored entries in step.
bool runsMethod(const JavaFrame *f) { return f->method != nullptr; }

// A constructor frame of the throwable itself.
bool constructs(const JavaFrame *f, HObject *throwable) {
  // The name comes first because only a constructor is known to have its object in local 0. A
  // constructor of another object that creates the throwable has a different local 0 and stays in
  // the trace.
  return std::strcmp(f->method->fb.name, "<init>") == 0 &&
         reinterpret_cast<HObject *>(f->locals[0]) == throwable;
}

// Drops the run of the throwable's own constructors at the top of the stack, a subclass's and its
// superclasses' alike, so the trace begins where the throwable was created. Gives null when no
// other method is running.
JavaFrame *traceStart(JavaFrame *f, HObject *throwable) {
  while (f != nullptr && (!runsMethod(f) || constructs(f, throwable))) f = f->prev;
  return f;
}

// Refilling a trace reuses the old array if it is long enough; FillInStackTrace then zeroes the
// tail. Null means the allocation failed, and the throwable keeps the array it had.
HArray *backtraceFor(HObject *throwable, int32 frames) {
  HArray *existing = throwableOf(throwable)->backtrace;
  if (existing != nullptr && ArrayLength(existing) >= frames) return existing;
  HArray *made = ArrayAlloc(T_INT, frames);
  if (made == nullptr) return nullptr;
  throwableOf(throwable)->backtrace = made;
  return made;
}

void putInt(HArray *a, int32 i, uint32 value) { std::memcpy(ArrayElementAddress(a, i), &value, 4); }
uint32 getInt(HArray *a, int32 i) {
  uint32 value;
  std::memcpy(&value, ArrayElementAddress(a, i), 4);
  return value;
}

// Copies text into [at, end) and returns the new position.
char *append(char *at, char *end, const char *text) {
  while (at < end && *text != '\0') *at++ = *text++;
  // No terminator is written; the caller adds one. Once the end is reached further calls copy
  // nothing, so a chain of appends needs no checks in between.
  return at;
}

const char *baseName(const char *path) {
  const char *slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool holdsPc(const MethodBlock *m, const uint8 *pc) {
  // Compiled code does not lie in the bytecode range, so only the compiler's hook can tell;
  // without a hook the method never matches.
  if ((m->fb.access & ACC_MACHINE_COMPILED) != 0)
    return compilerHooks.pcInCompiledCode != nullptr &&
           compilerHooks.pcInCompiledCode(const_cast<uint8 *>(pc), const_cast<MethodBlock *>(m));
  if ((m->fb.access & ACC_NATIVE) != 0 || m->code == nullptr) return false;
  // The end is exclusive: code at 100 with length 20 holds pcs 100 to 119.
  return pc >= m->code && pc < m->code + m->code_length;
}

// The catch entry's class matches the exception's: by name, then by
// resolving the entry when the class of that name has another loader.
enum class Catch { No, Yes, Failed };
Catch catches(ExecEnv *ee, ClassHandle *methodClass, uint16 catchType, ClassHandle *thrown) {
  // Entry type 0 names no class and catches everything.
  if (catchType == 0) return Catch::Yes;
  ClassBlock *mc = unhand_class(methodClass);
  const char *name = ConstantPoolClassName(mc->constantpool, catchType);
  if (name == nullptr) return Catch::No;
  for (ClassHandle *k = thrown; k != nullptr; k = unhand_class(k)->superclass) {
    // Names are compared first because that loads nothing; only a name that matches under a
    // different loader is worth resolving.
    if (std::strcmp(unhand_class(k)->name, name) != 0) continue;
    if (unhand_class(k)->loader == mc->loader) return Catch::Yes;
    // The exception being dispatched is still pending: lookup would
    // refuse to find the catch class while it is.
    HeldException held;
    HoldPendingException(ee, &held);
    // On failure the held exception is not put back, so an exception raised by the resolution
    // stays pending in its place. ExceptionHandlerSearch then gives up.
    if (!ResolveConstantOfClass(methodClass, catchType, ee, CONSTANT_KIND(CONSTANT_Class))) return Catch::Failed;
    RestorePendingException(ee, &held);
    // Both classes bear the same name here, so only the identity of the resolved class decides.
    return mc->constantpool[catchType].clazz == k ? Catch::Yes : Catch::No;
  }
  return Catch::No;
}

const char *primitiveTypeName(int32 type) {
  switch (type) {
    case T_BOOLEAN: return "boolean";
    case T_CHAR: return "char";
    case T_FLOAT: return "float";
    case T_DOUBLE: return "double";
    case T_BYTE: return "byte";
    case T_SHORT: return "short";
    case T_INT: return "int";
    case T_LONG: return "long";
    default: return "unknown";
  }
}

void describeCharArray(HArray *a) {
  // With 90 characters, two quotes and the terminator the text takes at most 93 bytes of
  // g_describe.
  const int32 n = ArrayLength(a) < 90 ? ArrayLength(a) : 90;
  char *at = g_describe;
  *at++ = '"';
  for (int32 i = 0; i < n; ++i) {
    unicode c;
    std::memcpy(&c, ArrayElementAddress(a, i), sizeof c);
    *at++ = static_cast<char>(c & 0xFF);
  }
  *at++ = '"';
  *at = '\0';
}

void describeArray(HArray *a, int32 type) {
  char name[kNameBuffer];
  if (type == T_CHAR) {
    describeCharArray(a);
  } else if (type == T_CLASS) {
    // An array of objects records its element class in this slot; the result reads like
    // "java.lang.String[3]", where an int array gives "int[3]".
    ClassHandle *element = *ArrayElementClassSlot(a);
    const char *dotted = element != nullptr ? ClassNameToDotted(unhand_class(element)->name, name, sizeof name)
                                            : "*MissingClassName*";
    vmFormatString(g_describe, sizeof g_describe, "%s[%ld]", dotted, ArrayLength(a));
  } else {
    vmFormatString(g_describe, sizeof g_describe, "%s[%ld]", primitiveTypeName(type), ArrayLength(a));
  }
}

// Hands one trace line to the stream's println as a char array.
void printLine(ExecEnv *ee, HObject *stream, const char *line) {
  unicode chars[kTraceLine];
  int32 n = 0;
  // Bytes widen through uint8, because a plain char may be signed and would turn values above 127
  // into large character codes.
  for (; line[n] != '\0' && n < static_cast<int32>(kTraceLine); ++n) chars[n] = static_cast<uint8>(line[n]);
  HArray *array = makeJavaCharArray(chars, n);
  // When no array can be made the line is dropped and the trace goes on with the next.
  if (array != nullptr) execute_java_dynamic_method(ee, stream, "println", "([C)V", array);
}

}  // namespace

void SignalError(ExecEnv *ee, const char *className, const char *message) {
  if (ee == nullptr) ee = EE();
  if (ee == nullptr) return;
  // findSystemClass will not load a class while an exception is pending, so the old one is dropped
  // before the lookup. The same is done again below, since the failed lookup may have raised one
  // of its own.
  ee->exceptionKind = 0;
  ClassHandle *cb = FindClassFromClass(ee, className, PR_TRUE, nullptr);
  if (cb == nullptr) {
    ee->exceptionKind = 0;
    cb = FindClassFromClass(ee, kUnknownError, PR_TRUE, nullptr);
  }
  if (cb == nullptr) {
    // With neither class to be had, the preallocated error is used, which needs no lookup and no
    // allocation.
    raise(ee, GetStaticException(STATIC_NO_CLASS_DEF));
    return;
  }
  SignalErrorOfClass(ee, cb, message);
}

void SignalErrorOfClass(ExecEnv *ee, ClassHandle *cb, const char *message) {
  HObject *object = ObjectAlloc(cb);
  if (object == nullptr) {
    raise(ee, GetStaticException(STATIC_OUT_OF_MEMORY));
    return;
  }
  // The message is optional; without one the field keeps the value the allocation gave it.
  if (message != nullptr) throwableOf(object)->detailMessage = makeJavaStringUTF(message);
  FillInStackTrace(object, ee);
  // Raised last, so this object ends up pending even if FillInStackTrace raised the static
  // out-of-memory error on the way.
  raise(ee, object);
}

void SignalOutOfMemory(void) { SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr); }

bool16 exceptionOccurred(ExecEnv *ee) { return ee != nullptr && ee->exceptionKind > 0; }

void exceptionClear(ExecEnv *ee) {
  ee->exceptionKind = 0;
  ee->exception = nullptr;
}

// Sets a pending exception aside so that lookups and loads can run. To be paired with
// RestorePendingException, unless a newer exception is meant to win, as in catches.
void HoldPendingException(ExecEnv *ee, HeldException *held) {
  held->kind = ee->exceptionKind;
  held->exception = ee->exception;
  if (held->kind > 0) exceptionClear(ee);
}

void RestorePendingException(ExecEnv *ee, const HeldException *held) {
  // If nothing was held, an exception raised in the meantime stays pending; otherwise the held one
  // overwrites it.
  if (held->kind <= 0) return;
  ee->exceptionKind = held->kind;
  ee->exception = held->exception;
}

void InitStaticExceptions(void) {
  for (StaticException &s : g_static) {
    ClassHandle *cb = FindStickySystemClass(EE(), s.className, PR_TRUE);
    // The entry's methods word stays 0, which GetStaticException reports as null.
    if (cb == nullptr) continue;
    const uint32 size = unhand_class(cb)->instance_size;
    std::memset(s.body, 0, size < sizeof s.body ? size : sizeof s.body);
    s.handle.body = s.body;
    s.handle.methods = reinterpret_cast<uint32>(unhand_class(cb)->methodtable);
  }
}

HObject *GetStaticException(int32 index) {
  if (index < STATIC_NO_CLASS_DEF || index > STATIC_OUT_OF_MEMORY) return nullptr;
  StaticException &s = g_static[index - 1];
  return s.handle.methods != 0 ? &s.handle : nullptr;
}

// Counts the frames first, gets an array of at least that length, then stores one pc per frame,
// innermost first. The pcs become names and lines only when the trace is printed.
void FillInStackTrace(HObject *throwable, ExecEnv *ee) {
  JavaFrame *start = traceStart(ee->currentFrame, throwable);
  const int32 n = CountJavaFrames(start);
  HArray *trace = backtraceFor(throwable, n);
  if (trace == nullptr) {
    // The VM's own out-of-memory error, which needs no memory: a new one
    // would need a trace of its own, and each failing in turn would nest
    // a collection per level until the heap's last small pieces were gone.
    raise(ee, GetStaticException(STATIC_OUT_OF_MEMORY));
    return;
  }
  int32 i = 0;
  for (JavaFrame *f = start; f != nullptr && i < ArrayLength(trace); f = f->prev)
    if (runsMethod(f)) putInt(trace, i++, reinterpret_cast<uint32>(f->lastPc));
  // A reused array may be longer than this trace. The zeros mark the end for printStackTrace0 and
  // wipe out the older entries.
  for (; i < ArrayLength(trace); ++i) putInt(trace, i, 0);
}

HObject *java_lang_Throwable_fillInStackTrace(HObject *self) {
  FillInStackTrace(self, EE());
  return self;
}

void java_lang_Throwable_printStackTrace0(HObject *self, HObject *stream) {
  ExecEnv *ee = EE();
  HArray *trace = throwableOf(self)->backtrace;
  if (trace == nullptr) return;
  int32 entries = 0;
  while (entries < ArrayLength(trace) && getInt(trace, entries) != 0) ++entries;
  // The trace and the present stack are matched by distance from the outermost frame. With 5
  // entries and a present depth of 3, entry 2 has 3 entries left and gets the star.
  const int32 depth = CountJavaFrames(ee->currentFrame);
  for (int32 i = 0; i < entries; ++i) {
    char line[kTraceLine + 1];
    // The limit is one short of the array's end, which leaves room for the terminator.
    char *at = append(line, line + kTraceLine, entries - i == depth ? "* at " : "  at ");
    at = FormatJavaFrame(reinterpret_cast<uint8 *>(getInt(trace, i)), nullptr, at, line + kTraceLine);
    *at = '\0';
    printLine(ee, stream, line);
  }
}

uint8 *ExceptionHandlerSearch(ExecEnv *ee, JavaFrame *frame, HObject *exception, uint8 *pc) {
  MethodBlock *mb = frame->method;
  if (mb == nullptr || exception == nullptr) return nullptr;
  ClassHandle *thrown = classOfObject(exception);
  // A pc below the code wraps to a very large offset, which lies beyond the ranges tested below.
  const uint32 offset = static_cast<uint32>(pc - mb->code);
  // The first entry that fits wins, so table order decides between nested handlers. Ranges exclude
  // their end: start 4 and end 10 cover offsets 4 to 9.
  for (uint32 i = 0; i < mb->exception_table_length; ++i) {
    const CatchFrame &entry = mb->exception_table[i];
    if (offset < entry.start_pc || offset >= entry.end_pc) continue;
    switch (catches(ee, mb->fb.clazz, entry.catchType, thrown)) {
      case Catch::Yes: return mb->code + entry.handler_pc;
      case Catch::Failed: return nullptr;
      case Catch::No: break;
    }
  }
  return nullptr;
}

// Appends text such as "pkg.Name.run(Name.java:12)" and returns the new end, unterminated. A null
// mb is looked up from the pc; if no method holds it, nothing is appended.
char *FormatJavaFrame(uint8 *pc, MethodBlock *mb, char *buffer, char *end) {
  if (mb == nullptr) mb = FindMethodByPC(pc);
  if (mb == nullptr) return buffer;
  ClassBlock *c = unhand_class(mb->fb.clazz);
  char text[kNameBuffer];
  char *at = append(buffer, end, ClassNameToDotted(c->name, text, sizeof text));
  at = append(at, end, ".");
  at = append(at, end, mb->fb.name);
  // Tested before the source name, because a pc in compiled code is no offset into the bytecode
  // that PCToLineNumber could use.
  if (mb->fb.access & ACC_MACHINE_COMPILED) return append(at, end, "(Compiled Code)");
  if (c->source_name == nullptr) return append(at, end, "(Unknown Source)");
  at = append(at, end, "(");
  at = append(at, end, baseName(c->source_name));
  const int32 line = PCToLineNumber(mb, static_cast<uint32>(pc - mb->code));
  if (line >= 0) {
    vmFormatString(text, sizeof text, ":%ld", line);
    at = append(at, end, text);
  }
  return append(at, end, ")");
}

int32 PCToLineNumber(MethodBlock *mb, uint32 offset) {
  const auto *table = static_cast<const LineNumberEntry *>(mb->line_number_table);
  if (table == nullptr) return -1;
  // Searching backwards finds the last entry that starts at or before the offset, given ascending
  // start_pc values. With starts 0, 8 and 20, offset 10 belongs to the entry at 8.
  for (uint32 i = mb->line_number_table_length; i-- > 0;)
    if (table[i].start_pc <= offset) return static_cast<int32>(table[i].line_number);
  return -1;
}

MethodBlock *FindMethodByPC(uint8 *pc) {
  MethodBlock *found = nullptr;
  sysMonitorEnter(binClassLock);
  // The loops end through their conditions instead of a return, so the monitor is left on the one
  // path below.
  for (int32 i = nbinclasses; i-- > 0 && found == nullptr;) {
    ClassBlock *c = unhand_class(binclasses[i]);
    for (uint16 m = 0; m < c->methods_count && found == nullptr; ++m)
      if (holdsPc(&c->methods[m], pc)) found = &c->methods[m];
  }
  sysMonitorExit(binClassLock);
  return found;
}

int32 CountJavaFrames(JavaFrame *frame) {
  int32 n = 0;
  for (JavaFrame *f = frame; f != nullptr; f = f->prev)
    if (runsMethod(f)) ++n;
  return n;
}

char *DescribeObject(HObject *handle) {
  if (handle == nullptr) {
    vmFormatString(g_describe, sizeof g_describe, "NULL");
    return g_describe;
  }
  const int32 body = reinterpret_cast<int32>(handle->body);
  // A body this close to zero cannot be a real pointer, so it is reported without reading the
  // object any further.
  if (body >= -1000 && body <= 999) {
    vmFormatString(g_describe, sizeof g_describe, "BOGUS-PTR[%ld]", body);
    return g_describe;
  }
  const int32 type = ArrayTypeOfMethods(handle->methods);
  if (type != 0) {
    describeArray(handle, type);
    return g_describe;
  }
  char name[kNameBuffer];
  ClassNameToDotted(unhand_class(classOfObject(handle))->name, name, sizeof name);
  // Gives the dotted class name, then the handle and body addresses in hex, separated by a
  // backslash.
  vmFormatString(g_describe, sizeof g_describe, "%s@%lX%c%lX", name, reinterpret_cast<uint32>(handle), '\\',
                 static_cast<uint32>(body));
  return g_describe;
}

void exceptionDescribe(ExecEnv *ee) {
  HObject *exception = ee->exception;
  // ThreadDeath is the ordinary end of a stopped thread and is not reported.
  if (exception == nullptr || isInstanceOf(exception, classJavaLangThreadDeath)) return;
  ConsolePrintf(consoleErrorStream, "Exception ");
  if (ee->thread != nullptr) {
    // The name is a char array, so DescribeObject shows it in quotes.
    HArray *name = static_cast<Classjava_lang_Thread *>(ee->thread->body)->name;
    ConsolePrintf(consoleErrorStream, "in thread %s", DescribeObject(name));
  }
  if (isInstanceOf(exception, classJavaLangThrowable)) {
    ConsolePrintf(consoleErrorStream, " ");
    execute_java_dynamic_method(ee, exception, "printStackTrace", "()V");
  }
}

// Installs nothing: a call only leaves an IllegalAccessError pending.
void set_debugger_hooks(void) {
  SignalError(EE(), "java/lang/IllegalAccessError", "this interpreter doesn't support debugging");
}
