// jvnative.cpp: the native invokers, the lazy linker, the symbol search
// and the mangling of native names (see beanvm16/jvnative.h).

#include "beanvm16/jvnative.h"

#include <cstdio>
#include <cstring>

#include "basert16/prthread.h"
#include "jvclass.h"
#include "jvsig.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

namespace {

// Both hooks are off while null and are installed together by setNativeMethodMunging. They concern
// stub-style natives only: LookupNativeStub runs the bind hook and runStub the call hook, while
// the JNI path consults neither. A method bound before a hook is installed is not announced to it
// later.
NativeBindHook g_bindHook = nullptr;
NativeCallHook g_callHook = nullptr;

constexpr int32 kMessageSize = 1024;
constexpr size_t kMaxSignatureArguments = 1023;

// Appends into a bounded buffer, keeping the last byte for the NUL, and
// remembers whether anything did not fit.
struct NameWriter {
  char *at;
  char *last;
  bool cut = false;

  // Needs a size of at least 1. `last` is the byte kept for the NUL, and `at` never passes it, so
  // finish() always writes inside the buffer.
  NameWriter(char *buffer, int32 size) : at(buffer), last(buffer + size - 1) {}
  void put(char c) {
    if (at < last) {
      *at++ = c;
    } else {
      cut = true;
    }
  }
  void text(const char *s) {
    while (*s != '\0') put(*s++);
  }
  // Characters that still fit, not counting the NUL.
  int32 room() const { return static_cast<int32>(last - at); }
  void finish() { *at = '\0'; }
};

bool isAsciiAlnum(unicode c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// MangleEscape writes no NUL, so its returned length marks where to put one. The end passed in
// leaves a byte of the array for it.
void putEscape(NameWriter &w, unicode c) {
  char escape[8];
  escape[MangleEscape(c, escape, escape + sizeof escape - 1)] = '\0';
  w.text(escape);
}

// Escapes keep names distinct once '/' has become '_'. For JNI, a/b gives a_b but a_b gives a_1b.
// In a stub name an underscore takes the numeric form, so a_b gives a_0005fb. Only the stub class
// kind and JNI turn '/' into '_'.
void putMangled(NameWriter &w, unicode c, int32 kind) {
  if (isAsciiAlnum(c)) return w.put(static_cast<char>(c));
  if (kind == MANGLE_STUB_CLASS && c == '/') return w.put('_');
  if (kind == MANGLE_JNI) {
    switch (c) {
      case '_': return w.text("_1");
      case '/': return w.put('_');
      case ';': return w.text("_2");
      case '[': return w.text("_3");
      default: break;
    }
  }
  putEscape(w, c);
}

// The name is decoded from UTF-8 one character at a time, so an escape stands for a whole
// character and not for a byte. A full buffer counts as cut only if characters remain; a name that
// fits exactly is complete.
void mangleInto(NameWriter &w, const char *name, int32 kind) {
  const char *cursor = name;
  while (*cursor != '\0') {
    if (w.at >= w.last) {
      w.cut = true;
      return;
    }
    putMangled(w, utfNextChar(&cursor), kind);
  }
}

// The characters between '(' and ')' of a signature, at most 1023.
void argumentPart(const char *signature, char *out) {
  // `out` must hold kMaxSignatureArguments + 1 bytes. From (ILjava/lang/String;)V it receives
  // ILjava/lang/String; without the parentheses or the result type.
  const char *p = signature[0] == '(' ? signature + 1 : signature;
  size_t n = 0;
  while (p[n] != '\0' && p[n] != ')' && n < kMaxSignatureArguments) ++n;
  std::memcpy(out, p, n);
  out[n] = '\0';
}

bool hasLoader(const MethodBlock *mb) { return unhand_class(mb->fb.clazz)->loader != nullptr; }
bool isStatic(const MethodBlock *mb) { return (mb->fb.access & ACC_STATIC) != 0; }
bool isSynchronized(const MethodBlock *mb) { return (mb->fb.access & ACC_SYNCHRONIZED) != 0; }
bool noExceptionPending(const ExecEnv *ee) { return ee->exceptionKind <= 0; }

// Binds the method to the first library's symbol of that name.
bool bindSymbol(MethodBlock *mb, const char *name) {
  // The method is changed only on success, so a failed search leaves `code` null and the next
  // naming scheme can be tried.
  PRLibrary *library = nullptr;
  void *function = sysFindLibraryEntry(name, &library);
  if (function == nullptr) return false;
  mb->nativeLibrary = library;
  mb->code = static_cast<uint8 *>(function);
  return true;
}

// Tries the decorated form of the JNI name, then the plain one; neither
// when the name is too long to decorate.
bool bindJNIName(MethodBlock *mb, int32 mode) {
  char plain[NATIVE_JNI_NAME_SIZE], decorated[NATIVE_JNI_NAME_SIZE];
  MangleNativeName(mb, plain, sizeof plain, mode);
  // Decoration works in place on the copy, which keeps the plain name available for the second
  // search.
  std::memcpy(decorated, plain, sizeof plain);
  if (!sysDecorateNativeName(decorated, sizeof decorated, mb, 0)) return false;
  return bindSymbol(mb, decorated) || bindSymbol(mb, plain);
}

// Replaces the handle in args[index] by a local reference.
void makeLocal(ExecEnv *ee, uint32 *args, int32 index) {
  args[index] = static_cast<uint32>(jni_AddRef(ee, reinterpret_cast<HObject *>(args[index])));
}

// Every reference argument becomes a local reference of the call.
void localizeArguments(ExecEnv *ee, const char *signature, uint32 *args, int32 index) {
  for (const char *p = signature + 1; p != nullptr && *p != ')' && *p != '\0'; p = jv_SkipSignatureType(p)) {
    if (*p == 'L' || *p == '[') makeLocal(ee, args, index);
    index += jv_SignatureTypeWords(p);
  }
}

// Gives the JNI function's result word its Java form.
void fixResult(ExecEnv *ee, const char *signature, uint32 *word) {
  // A native function may leave stray high bits in a narrow result. For B, 0x1FF is cut to 0xFF
  // and sign-extended to -1; for C, only the low 16 bits stay. A reference result is turned from a
  // JNI reference back into an object handle. Types not listed are left as they are.
  const char *close = std::strchr(signature, ')');
  switch (close != nullptr ? close[1] : 'V') {
    case 'B': *word = static_cast<uint32>(static_cast<int32>(static_cast<int8>(*word))); break;
    case 'S': *word = static_cast<uint32>(static_cast<int32>(static_cast<int16>(*word))); break;
    case 'C': *word &= 0xFFFF; break;
    case 'Z': *word &= 0xFF; break;
    case 'L':
    case '[': *word = reinterpret_cast<uint32>(jni_RefToObject(ee, static_cast<int32>(*word))); break;
    default: break;
  }
}

uint32 *runStub(MethodBlock *mb, uint32 *operands, ExecEnv *ee) {
  if (g_callHook != nullptr && mb->localvar_table != nullptr) return g_callHook(mb, operands, ee);
  return reinterpret_cast<NativeStub>(mb->code)(operands, ee);
}

// With call profiling on, a native call is timed and counted against the
// calling frame's method.
uint32 *callStub(MethodBlock *mb, uint32 *operands, ExecEnv *ee) {
  if (!callProfiling) return runStub(mb, operands, ee);
  MethodBlock *caller = ee->currentFrame->method;
  const uint32 start = ProfileClock();
  uint32 *result = runStub(mb, operands, ee);
  ProfileRecordCall(caller, mb, static_cast<int32>(ProfileClock() - start));
  return result;
}

uint32 *callJNI(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee, JNILocalFrame *saved, bool lock) {
  // The arguments start at stackTop, with the receiver in word 0 of an instance method. They are
  // overwritten in place by local references, so the local frame must be opened first.
  uint32 *args = ee->currentFrame->stackTop;
  jni_OpenLocalFrame(ee, saved);
  int32 classRef = 0;
  // A static method has no receiver word. Its class reference is passed to sysInvokeNative
  // separately, and its arguments are numbered from 0 instead of 1.
  if (isStatic(mb)) {
    classRef = jni_AddRef(ee, mb->fb.clazz);
  } else {
    args[0] = static_cast<uint32>(jni_AddRef(ee, o));
  }
  localizeArguments(ee, mb->fb.signature, args, isStatic(mb) ? 0 : 1);
  if (lock) monitorEnter(o);
  uint32 *result = sysInvokeNative(&ee->jniEnv, mb->code, args, mb->fb.signature, words,
                                   reinterpret_cast<void *>(static_cast<intptr_t>(classRef)));
  // The result lies just below the returned stack top. When nothing was pushed, as for a void
  // method, result equals args and there is no word to fix.
  if (result > args) fixResult(ee, mb->fb.signature, result - 1);
  return result;
}

bool16 invokeJNI(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee, bool lock) {
  JNILocalFrame saved;
  MethodBlock *caller = ee->currentFrame->method;
  const uint32 start = callProfiling ? ProfileClock() : 0;
  // callJNI has already turned a reference result into a handle when it returns. That must happen
  // before jni_CloseLocalFrame, which ends the local references of the call.
  uint32 *result = callJNI(o, mb, words, ee, &saved, lock);
  if (callProfiling) ProfileRecordCall(caller, mb, static_cast<int32>(ProfileClock() - start));
  jni_CloseLocalFrame(ee, &saved);
  ee->currentFrame->stackTop = result;
  if (lock) monitorExit(o);
  return noExceptionPending(ee);
}

void raiseNotFound(MethodBlock *mb, ExecEnv *ee) {
  char message[kMessageSize];
  const char *reason = PR_GetErrorString();
  vmFormatString(message, sizeof message, "native method %s.%s not found: %s", unhand_class(mb->fb.clazz)->name,
                 mb->fb.name, reason != nullptr ? reason : "");
  SignalError(ee, "java/lang/UnsatisfiedLinkError", message);
}

// The shape letter of a signature's result.
char resultKind(const char *signature) {
  const char *close = std::strchr(signature, ')');
  switch (close != nullptr ? close[1] : '?') {
    case 'V': return 'v';
    case 'Z': return 'z';
    case 'F': return 'f';
    case 'J':
    case 'D': return 'd';
    case 'B':
    case 'C':
    case 'S':
    case 'I':
    case 'L':
    case '[': return 'w';
    default: return '?';
  }
}

// What differs between a row and its class, or null.
const char *rowFault(ExecEnv *ee, const NativeTableRow &row) {
  ClassHandle *cb = FindClassFromClass(ee, row.className, PR_FALSE, nullptr);
  if (cb == nullptr) return "has no class";
  ClassBlock *c = unhand_class(cb);
  MethodBlock *found = nullptr;
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if ((mb->fb.access & ACC_NATIVE) == 0 || std::strcmp(mb->fb.name, row.method) != 0) continue;
    // A stub name holds class and method but no signature, so two native overloads would share one
    // symbol. Overloads that are not native were skipped above and do no harm.
    if (found != nullptr) return "is overloaded";
    found = mb;
  }
  if (found == nullptr) return "is no native method";
  if (isStatic(found) != (row.kind == 's')) return "differs in being static";
  if (SignatureArgWords(found->fb.signature) != row.words) return "differs in argument words";
  if (resultKind(found->fb.signature) != row.result) return "differs in its result";
  char symbol[NATIVE_STUB_NAME_SIZE];
  if (!MangleNativeName(found, symbol, sizeof symbol, MANGLE_STUB) || std::strcmp(symbol, row.symbol) != 0)
    return "differs in its stub name";
  return nullptr;
}

}  // namespace

int32 CheckNativeTable(ExecEnv *ee, const NativeTableRow *rows) {
  int32 faults = 0;
  // The table ends at a row whose className is null.
  for (const NativeTableRow *row = rows; row->className != nullptr; ++row) {
    const char *fault = rowFault(ee, *row);
    if (fault == nullptr) continue;
    ++faults;
    // A failed class lookup can leave an exception pending. It is cleared so that the remaining
    // rows can be checked and the caller sees only the count.
    if (exceptionOccurred(ee)) exceptionClear(ee);
    ConsolePrintf(consoleErrorStream, "# Native table row %s.%s %s\n", row->className, row->method, fault);
  }
  return faults;
}

int32 MangleEscape(unicode character, char *buffer, char *end) {
  char escape[8];
  // At least five hex digits, padded with zeros: '_' (0x5f) becomes _0005f. The copy stops at
  // `end` without adding a NUL, and the count returned is what was really written.
  std::snprintf(escape, sizeof escape, "_%.5x", static_cast<unsigned>(character));
  int32 n = 0;
  for (; escape[n] != '\0' && buffer + n < end; ++n) buffer[n] = escape[n];
  return n;
}

// Returns the length without the NUL. A name that does not fit is shortened, and the result does
// not say so. With a size of 0 or less the buffer is not touched.
int32 MangleUTFName(const char *name, char *buffer, int32 size, int32 kind) {
  if (size <= 0) return 0;
  NameWriter w(buffer, size);
  mangleInto(w, name, kind);
  w.finish();
  return static_cast<int32>(w.at - buffer);
}

// For method c_d with signature (I)V in class a/B, the stub name is Java_a_B_c_0005fd_stub, the
// short JNI name Java_a_B_c_1d and the long one Java_a_B_c_1d__I. On false with a positive size,
// the buffer holds a terminated but incomplete name.
bool16 MangleNativeName(MethodBlock *mb, char *buffer, int32 size, int32 mode) {
  if (size <= 0) return PR_FALSE;
  NameWriter w(buffer, size);
  const char *className = unhand_class(mb->fb.clazz)->name;
  const int32 kind = mode == MANGLE_STUB ? MANGLE_STUB_METHOD : MANGLE_JNI;
  w.text("Java_");
  mangleInto(w, className, mode == MANGLE_STUB ? MANGLE_STUB_CLASS : MANGLE_JNI);
  w.put('_');
  mangleInto(w, mb->fb.name, kind);
  if (mode == MANGLE_STUB) {
    w.text("_stub");
  } else if (mode == MANGLE_JNI_LONG) {
    if (w.room() >= 2) {
      w.text("__");
    } else {
      w.cut = true;
    }
    char arguments[kMaxSignatureArguments + 1];
    argumentPart(mb->fb.signature, arguments);
    mangleInto(w, arguments, MANGLE_JNI);
  }
  w.finish();
  return w.cut ? PR_FALSE : PR_TRUE;
}

bool16 LookupNativeStub(MethodBlock *mb) {
  // Only classes without a loader are searched for here; the JNI lookup has the same rule.
  if (hasLoader(mb)) return PR_FALSE;
  char name[NATIVE_STUB_NAME_SIZE];
  // A cut name could name another method's stub: it is not searched.
  if (!MangleNativeName(mb, name, sizeof name, MANGLE_STUB)) return PR_FALSE;
  if (!bindSymbol(mb, name)) return PR_FALSE;
  if (g_bindHook != nullptr) g_bindHook(mb);
  return PR_TRUE;
}

bool16 LookupJNINative(MethodBlock *mb) {
  if (hasLoader(mb)) return PR_FALSE;
  // The short name is tried first, so the long one, which adds the argument types, matters only
  // when no library has the short one.
  return bindJNIName(mb, MANGLE_JNI_SHORT) || bindJNIName(mb, MANGLE_JNI_LONG) ? PR_TRUE : PR_FALSE;
}

void setNativeMethodMunging(NativeBindHook bind, NativeCallHook call) {
  g_bindHook = bind;
  g_callHook = call;
}

bool16 InvokeNativeStub(JHandle *, MethodBlock *mb, int32, ExecEnv *ee) {
  JavaFrame *frame = ee->currentFrame;
  // The stub takes its operands from stackTop and returns the new top, which already accounts for
  // consumed arguments and any result.
  frame->stackTop = callStub(mb, frame->stackTop, ee);
  return noExceptionPending(ee);
}

bool16 InvokeSynchronizedNativeStub(JHandle *o, MethodBlock *mb, int32, ExecEnv *ee) {
  JavaFrame *frame = ee->currentFrame;
  monitorEnter(o);
  frame->stackTop = callStub(mb, frame->stackTop, ee);
  // A Java exception is only recorded in `ee` and the stub still returns normally, so the monitor
  // is released on that path too.
  monitorExit(o);
  return noExceptionPending(ee);
}

bool16 InvokeJNINative(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee) {
  return invokeJNI(o, mb, words, ee, false);
}

bool16 InvokeSynchronizedJNINative(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee) {
  return invokeJNI(o, mb, words, ee, true);
}

bool16 LinkNativeMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee) {
  // The class monitor makes threads that race on a first call bind once: a later one finds `code`
  // set and skips the search. The invoker is replaced under the same monitor, so it is in place
  // before the call below uses it.
  monitorEnter(mb->fb.clazz);
  if (mb->code == nullptr) {
    // Stub symbols take precedence over JNI ones, and the kind found decides the calling
    // convention of the invoker.
    if (LookupNativeStub(mb)) {
      mb->invoker = isSynchronized(mb) ? InvokeSynchronizedNativeStub : InvokeNativeStub;
    } else if (LookupJNINative(mb)) {
      mb->invoker = isSynchronized(mb) ? InvokeSynchronizedJNINative : InvokeJNINative;
    }
  }
  monitorExit(mb->fb.clazz);
  // The native runs after the class monitor is released, so a long call does not block linking of
  // the class's other natives. If nothing was found, `code` and the invoker are unchanged and
  // another call through here searches again.
  if (mb->code != nullptr) return mb->invoker(o, mb, words, ee);
  raiseNotFound(mb, ee);
  return PR_FALSE;
}

bool16 InvokeAbstractMethod(JHandle *, MethodBlock *mb, int32, ExecEnv *ee) {
  SignalError(ee, "java/lang/AbstractMethodError", mb->fb.name);
  return PR_FALSE;
}
