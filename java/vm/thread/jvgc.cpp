// jvgc.cpp: the VM's side of the collected heap: types, roots, the
// finalizer's identity, dumps and the heap summary (see thread/jvgc.h).
#include "thread/jvgc.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "basert16/prhash.h"
#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "basert16/prprf.h"
#include "basert16/prtime.h"
#include "jvalloc.h"
#include "jvopcode.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "jvhooks.h"

namespace {

// Offset of a weak-link object's one weak pointer: its body's first word.
constexpr uint16 kWeakLinkOffset = 8;
constexpr int32 kRefArrayPiecedWords = 8194;  // inline piece, count, class slot: n + 8194 words
// Bounds the stack array in DumpObjectFields. The walk starts at the object's own class, so a
// deeper chain would lose the fields of the classes nearest the root, not the object's own.
constexpr intn kMaxClassChain = 256;
constexpr uint32 kSummaryGrowth = 1024;
constexpr intn kFieldIndent = 4;
// The class state flag the summary shows as "L".
constexpr uint16 kLockedFlag = 0x0001;
// The heap's maximum when the start-up record names none.
constexpr uint32 kDefaultMaximumHeap = uint32{64} << 20;

// The start-up record's collection settings.
struct CollectionOptions {
  bool verbose = false;         // a line on the console per collection
  bool classCollection = true;  // off: every loaded class stays
} g_options;

// Filled in by InitializeHeap before it registers any hook, root finder or type. The callbacks
// below dereference it without a test, so that order has to stay.
PRGCInfo *g_info = nullptr;
// A copy of the markers last handed to SetReferenceTableMarkers. Each member may be null, and the
// root finders test it before the call.
ReferenceTableMarkers g_markers = {};
// The finalizer thread's environment; it never exits.
ExecEnv g_finalizerEnv;
// The one buffer behind ObjectClassName: the next call overwrites the name, so a caller must print
// or copy it first. DumpValue and elementText format it at once for that reason.
char g_objectName[OBJECT_NAME_BUFFER];

// Holds only when the methods word is the address of a method table. For an array that word
// carries a type code, so ScanObject, FinalizeObject and DumpObject first check that it is nonzero
// and that ArrayTypeOfMethods gives 0.
ClassHandle *classOf(JHandle *h) { return reinterpret_cast<MethodTable *>(h->methods)->classdescriptor; }

char *bodyOf(JHandle *h) { return static_cast<char *>(h->body); }

// Meaningful for pieced arrays only, so test IsPiecedMethods first. The count is stored inside the
// body at a fixed offset and is copied out bytewise.
int32 pieceCount(JHandle *h) {
  int32 n;
  std::memcpy(&n, bodyOf(h) + ARRAY_PIECE_COUNT_OFFSET, sizeof n);
  return n;
}

// The first character of a field signature decides: "[I" and "Ljava/lang/String;" are references,
// "I" and "J" are not.
bool isReference(const char *signature) { return signature[0] == '[' || signature[0] == 'L'; }

// Declared separately to carry the attribute that lets the compiler check the arguments against
// the format.
void logRoots(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logRoots(const char *format, ...) {
  // Without a dump stream nothing is formatted, so an ordinary collection pays only for this test.
  // With one, a message is cut to fit the 256-byte stack buffer.
  FILE *log = g_info->dumpStream;
  if (log == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  PR_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  rt_fprintf(log, "%s", text);
}

// Counts the instance and marks its class at the class's first instance.
void countInstance(ClassHandle *cb) {
  // The post-increment lets only the first instance met in a collection mark the class: three
  // instances leave scan_count at 3 after one markPointer. It relies on BeginCollection zeroing
  // the count; with a stale count the class would go unmarked here although it has live instances.
  if (unhand_class(cb)->scan_count++ == 0) g_info->markPointer(cb);
}

// Root finders.

bool isInvoke(const uint8 *pc) {
  // A frame that has not stored a pc yet counts as not being at an invoke.
  if (pc == nullptr) return false;
  switch (*pc) {
    case opc_invokevirtual:
    case opc_invokespecial:
    case opc_invokestatic:
    case opc_invokeinterface:
    case opc_invokevirtual_quick:
    case opc_invokenonvirtual_quick:
    case opc_invokesuper_quick:
    case opc_invokestatic_quick:
    case opc_invokeinterface_quick:
    case opc_invokevirtualobject_quick:
    case opc_invokevirtual_quick_w:
      return true;
    default:
      return false;
  }
}

// The operand words of a method's frame that may hold references: those
// below its stackTop, which every step that can collect or switch stores.
// A frame whose callee is a bytecode method keeps no more: the arguments
// are the callee's locals.  A frame calling anything else (a native, the
// linker, compiled code: it is the current frame or lies below a call-in
// frame) has the arguments above its stackTop, where the callee reads
// them, so its whole operand stack counts.
int32 liveOperands(const JavaFrame *f, const JavaFrame *newer) {
  // Counted in operand words. A stackTop outside 0 to maxstack cannot be used as a bound, and the
  // whole operand stack is then taken.
  const int32 below = static_cast<int32>(f->stackTop - f->operands);
  // `newer` is the frame that f called: null means f is the current frame, and a null method marks
  // a call-in frame. For example, with maxstack 5 and stackTop 2 words up, a current frame stopped
  // at opc_invokestatic yields 5 words, while the same frame calling a bytecode method yields 2.
  const bool callingOut = (newer == nullptr || newer->method == nullptr) && isInvoke(f->lastPc);
  if (callingOut || below < 0 || below > f->method->maxstack) return f->method->maxstack;
  return below;
}

// Walks from the newest frame to the oldest and carries the previous one along in `newer`, because
// liveOperands needs to know what each frame has called.
void markFrames(ExecEnv *ee) {
  const JavaFrame *newer = nullptr;
  for (JavaFrame *f = ee->currentFrame; f != nullptr; newer = f, f = f->prev) {
    if (MethodBlock *mb = f->method) {
      // A class running a static method may have no instance to keep it alive, so each method on
      // the stack roots its own class.
      g_info->rootPointer(mb->fb.clazz);
      g_info->rootBlock(reinterpret_cast<void **>(f->operands), liveOperands(f, newer));
    } else if (f->stackTop > f->operands) {
      // A frame without a method has no maxstack to fall back on, so exactly the words below its
      // stackTop count.
      g_info->rootBlock(reinterpret_cast<void **>(f->operands), static_cast<int32>(f->stackTop - f->operands));
    }
    // Locals that start at a lower address than the frame record are scanned up to the record. The
    // uint32 pointers make the difference a count of 4-byte words: locals 20 bytes below the
    // record give 5 words.
    auto *header = reinterpret_cast<uint32 *>(f);
    if (f->locals != nullptr && f->locals < header)
      g_info->rootBlock(reinterpret_cast<void **>(f->locals), static_cast<int32>(header - f->locals));
    if (f->annotation != 0) g_info->rootPointer(reinterpret_cast<void *>(f->annotation));
  }
}

void scanThreadRoots(sys_thread_t *t, void *) {
  HObject *thread = sysThreadGetJavaThread(t);
  // A bound Thread object lives as long as its binding.
  g_info->rootPointer(thread);
  auto *body = static_cast<Classjava_lang_Thread *>(thread->body);
  ExecEnv *ee = body->eetop;
  // A Thread without a native thread or an environment has no frames to walk; its object has been
  // rooted above and nothing more is done.
  if (body->PrivateInfo == 0 || ee == nullptr) return;
  logRoots("\n\tRoots for java thread 0x%lx: %s\n", reinterpret_cast<unsigned long>(t), PR_GetThreadName(t));
  logRoots("\n\tMarking the JNI local refs\n");
  if (g_markers.jniLocals != nullptr) g_markers.jniLocals(ee, g_info->rootPointer);
  markFrames(ee);
  // A pending exception may be held by this field alone while the stack unwinds.
  if (ee->exception != nullptr) g_info->rootPointer(ee->exception);
}

void markInterned(Hjava_lang_String *s, void *) { g_info->rootPointer(s); }

// Roots the contents of each preallocated exception and not its handle: the body is passed as a
// block of words. An instance_size of 16 bytes gives 4 words. Exceptions that do not exist yet are
// skipped.
void markStaticExceptions() {
  for (int32 i = STATIC_NO_CLASS_DEF; i <= STATIC_OUT_OF_MEMORY; ++i) {
    HObject *e = GetStaticException(i);
    if (e == nullptr) continue;
    g_info->rootBlock(static_cast<void **>(e->body),
                      static_cast<int32>(unhand_class(classOf(e))->instance_size / 4u));
  }
}

void ScanJavaThreadRoots(void *) {
  sysThreadForEach(scanThreadRoots, nullptr);
  logRoots("\n\tRoots for string hash table\n");
  // A null lock means the string table is not set up yet, so there is nothing to scan.
  if (stringInternLock != nullptr) ScanInternedStrings(markInterned, nullptr);
  markStaticExceptions();
  if (g_markers.jriGlobals != nullptr) {
    logRoots("\n\tRoots for JRI global refs\n");
    g_markers.jriGlobals(g_info->rootPointer, g_info->rootBlock);
  }
  if (g_markers.jniGlobals != nullptr) {
    logRoots("\n\tRoots for JNI global refs\n");
    g_markers.jniGlobals(g_info->rootPointer, g_info->rootBlock);
  }
  // A collection that started while a class is being loaded keeps every
  // class: the one being made may not be reachable yet.
  if (binClassLock != nullptr && sysMonitorEntered(binClassLock))
    for (int32 i = 0; i < nbinclasses; ++i) g_info->rootPointer(binclasses[i]);
}

void ScanClassTableRoots(void *) {
  for (int32 i = 0; i < nbinclasses; ++i) {
    ClassBlock *cb = unhand_class(binclasses[i]);
    // Kept without being reached: sticky classes, and classes without a loader that have statics,
    // since unloading those would lose the static values. The rest must be reached from instances,
    // frames, other classes or another root finder.
    bool kept = (cb->flags & CCF_Sticky) != 0 || (cb->loader == nullptr && (cb->flags & CCF_HasStatics) != 0);
    if (!kept) continue;
    // The superclasses are rooted along with the class, whatever their own flags say.
    for (ClassHandle *c = binclasses[i]; c != nullptr; c = unhand_class(c)->superclass) g_info->rootPointer(c);
  }
}

// With class collection off, every loaded class is a root.
void ScanAllClasses(void *) {
  for (int32 i = 0; i < nbinclasses; ++i) g_info->rootPointer(binclasses[i]);
}

// The profiler's clock when the running collection began.
uint32 g_collectionStart = 0;
// The busy bytes and the time when it began, for the verbose line.
uint32 g_busyBefore = 0;
int64 g_startedAt = 0;

void BeginCollection(void *) {
  // countInstance takes a zero count to mean "class not marked yet in this collection", so every
  // count must be cleared before the first object is scanned.
  for (int32 i = 0; i < nbinclasses; ++i) unhand_class(binclasses[i])->scan_count = 0;
  if (callProfiling) g_collectionStart = ProfileClock();
  g_busyBefore = g_info->busyBytes;
  if (g_options.verbose) g_startedAt = PR_Now();
}

// The verbose line: what the collection freed, where the heap stands and
// how long the collection took.  It is formatted on the stack: a
// collection's callbacks cannot allocate.
void reportCollection() {
  const uint32 busy = g_info->busyBytes;
  // The subtraction is unsigned and would wrap if the busy bytes had grown, hence the test. 5000
  // bytes before and 3200 after report 1800 freed.
  const uint32 freed = g_busyBefore > busy ? g_busyBefore - busy : 0;
  // PR_Now counts microseconds, so 2500 prints as 2 ms. If the clock was set back meanwhile the
  // difference is negative and prints as 0.
  const int64 micros = PR_Now() - g_startedAt;
  ConsolePrintf(consoleErrorStream,
                "<GC: %lu bytes freed, %lu bytes in use, heap %lu of at most %lu bytes, %lu ms>\n",
                static_cast<unsigned long>(freed), static_cast<unsigned long>(busy),
                static_cast<unsigned long>(g_info->heapBytes), static_cast<unsigned long>(g_info->heapLimit),
                static_cast<unsigned long>(micros > 0 ? micros / 1000 : 0));
}

// With call profiling on, a collection counts as a call of the collector
// from the method running on the collecting thread.
void EndCollection(void *) {
  if (g_options.verbose) reportCollection();
  if (!callProfiling) return;
  ExecEnv *ee = EE();
  // The caller stays null when the collecting thread has no environment, no frame, or a current
  // frame without a method.
  MethodBlock *caller = ee != nullptr && ee->currentFrame != nullptr ? ee->currentFrame->method : nullptr;
  ProfileRecordCall(caller, PROFILE_COLLECTOR, static_cast<int32>(ProfileClock() - g_collectionStart));
}

// Type callbacks.

void scanFields(JHandle *h) {
  // A class's field table lists the fields it declares itself, so the walk goes up to the root
  // class to reach inherited ones. Static fields are left to ScanClassBlock.
  for (ClassHandle *c = classOf(h); c != nullptr; c = unhand_class(c)->superclass) {
    ClassBlock *cb = unhand_class(c);
    for (uint16 i = 0; i < cb->fields_count; ++i) {
      FieldBlock *fb = &cb->fields[i];
      if ((fb->access & ACC_STATIC) == 0 && isReference(fb->signature))
        g_info->markBlock(reinterpret_cast<void **>(bodyOf(h) + fb->u.offset), 1);
    }
  }
}

void ScanObject(void *block) {
  auto *h = static_cast<JHandle *>(block);
  // The body is marked before the methods word is looked at, so an object caught half made keeps
  // its storage.
  g_info->markPointer(h->body);
  if (h->methods == 0) return;  // not made yet
  // The type code selects what is followed: 0 is a plain object with a class, T_CLASS an array of
  // references, and the remaining codes are arrays whose elements hold no references.
  const int32 type = ArrayTypeOfMethods(h->methods);
  auto **words = reinterpret_cast<void **>(bodyOf(h));
  if (type == 0) {
    countInstance(classOf(h));
    scanFields(h);
  } else if (type == T_CLASS) {
    // A plain array has its elements plus one word for the element class, so length 10 scans 11
    // words. A pieced one has its handles to further pieces as well: 3 pieces scan 3 + 8194 = 8197
    // words.
    g_info->markBlock(words, IsPiecedMethods(h->methods) ? pieceCount(h) + kRefArrayPiecedWords : ArrayLength(h) + 1);
  } else if (IsPiecedMethods(h->methods)) {
    // The elements need no marking, but the handles of the outlying pieces do, or the pieces would
    // be freed under the array. Numbering starts at 1 because the first piece lies inline. An
    // unpieced array of this kind needs nothing beyond its body.
    g_info->markBlock(reinterpret_cast<void **>(bodyOf(h) + ARRAY_PIECE_HANDLE_OFFSET(1)), pieceCount(h));
  }
}

// Follows no field, so the link itself does not keep its target alive. The class is still counted,
// as for an ordinary object.
void ScanWeakLinkObject(void *block) {
  auto *h = static_cast<JHandle *>(block);
  if (h->methods != 0 && ArrayTypeOfMethods(h->methods) == 0) countInstance(classOf(h));
}

// The collector asks for the offset per block, but the answer is the same for all of them.
uint16 WeakLinkOffset(void *) { return kWeakLinkOffset; }

// The pool entries a class keeps alive: strings and resolved classes.
bool keptPoolEntry(ClassHandle *self, ClassBlock *cb, uint16 i) {
  // The tags of the whole pool hang off entry 0, which is why the loops over a pool start at 1.
  const uint8 tag = cb->constantpool[0].tags[i];
  if (tag != CONSTANT_String && tag != (CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED) &&
      tag != (CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED))
    return false;
  // An entry naming the class itself needs no marking, because that class is the block being
  // scanned.
  return cb->constantpool[i].clazz != self;
}

// ScanClassBlock and DumpClassBlock both ask here before they touch the pool, so a dump lists the
// same entries that a collection marks.
bool poolScanned(ClassBlock *cb) { return (cb->flags & CCF_Resolving) != 0 && cb->constantpool != nullptr; }

void ScanClassBlock(void *block) {
  auto *self = static_cast<ClassHandle *>(block);
  ClassBlock *cb = unhand_class(self);
  for (uint16 i = 0; i < cb->fields_count; ++i) {
    FieldBlock *fb = &cb->fields[i];
    // A static reference sits in the field's union itself, so `u.address` reads the referenced
    // object, not the address of a slot. Only for 'J' and 'D' does that word point to storage
    // elsewhere, and isReference excludes those.
    if ((fb->access & ACC_STATIC) != 0 && isReference(fb->signature)) g_info->markPointer(fb->u.address);
  }
  if (poolScanned(cb))
    for (uint16 i = 1; i < cb->constantpool_count; ++i)
      if (keptPoolEntry(self, cb, i)) g_info->markPointer(cb->constantpool[i].p);
  // Marks six consecutive words starting at `superclass`, so it depends on the layout of
  // ClassBlock: moving one of these members, or putting another between them, changes what is kept
  // alive.
  g_info->markBlock(reinterpret_cast<void **>(&cb->superclass), 6);
}

void FinalizeObject(void *block) {
  auto *h = static_cast<JHandle *>(block);
  // Only finished, non-array objects have a class to take a finalizer from; anything else is left
  // alone.
  if (h->body == nullptr || h->methods == 0 || ArrayTypeOfMethods(h->methods) != 0) return;
  MethodBlock *finalizer = unhand_class(classOf(h))->finalizer;
  if (finalizer == nullptr) return;
  ExecEnv *ee = EE();
  do_execute_java_method(ee, h, finalizer->fb.name, finalizer->fb.signature, finalizer, PR_FALSE);
  // An exception thrown by the finalizer is dropped here. Left pending, it would appear to belong
  // to the next Java code run on this thread.
  if (ee != nullptr) {
    ee->exceptionKind = 0;
    ee->exception = nullptr;
  }
}

// Takes the class out of the table before its storage goes, so that later loops over binclasses do
// not meet a dead handle.
void FreeClassBlock(void *block) {
  auto *self = static_cast<ClassHandle *>(block);
  for (int32 i = nbinclasses - 1; i >= 0; --i) {
    if (binclasses[i] != self) continue;
    // The last entry fills the gap, and both parallel arrays must move together to keep hash and
    // class paired. Removing index 1 of 5 moves entry 4 to slot 1 and leaves 4 entries. The
    // table's order is therefore not stable.
    binclasses[i] = binclasses[nbinclasses - 1];
    binclassHashes[i] = binclassHashes[nbinclasses - 1];
    --nbinclasses;
    break;
  }
  // The pool is only queued during the callback; its release is left for later.
  if (ClassPool *pool = unhand_class(self)->classpool) QueueClassPoolForRelease(pool);
}

// Dumps.

void dumpQuotedChar(FILE *stream, unicode c) {
  switch (c) {
    case '\n': rt_fprintf(stream, "\\n"); return;
    case 0: rt_fprintf(stream, "\\0"); return;
    case '\'': rt_fprintf(stream, "\\'"); return;
    case '\\': rt_fprintf(stream, "\\\\"); return;
    default: break;
  }
  if (c >= 32 && c <= 126) {
    rt_fprintf(stream, "%c", c);
  } else {
    rt_fprintf(stream, "\\u%.4X", c);
  }
}

void DumpQuotedChars(FILE *stream, HArray *chars) {
  rt_fprintf(stream, "'");
  for (int32 i = 0; i < ArrayLength(chars); ++i) {
    unicode c;
    // The address is worked out anew for each element, since a pieced array does not lie in one
    // run of memory.
    std::memcpy(&c, ArrayElementAddress(chars, i), sizeof c);
    dumpQuotedChar(stream, c);
  }
  rt_fprintf(stream, "'");
}

// Copies the bytes instead of dereferencing a cast pointer, so a value can be read from any offset
// without alignment or aliasing trouble.
template <typename T>
T read(const void *at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// `letter` is the first character of a field signature and `at` the address of the value, not the
// value, even for references.
void DumpValue(FILE *stream, char letter, const void *at) {
  // Room for the longest 64-bit decimal: 19 digits, a sign and the null make 21.
  char text[24];
  switch (letter) {
    case 'B': rt_fprintf(stream, "<byte> %d", read<int8>(at)); break;
    case 'C':
      rt_fprintf(stream, "<char> '");
      dumpQuotedChar(stream, read<unicode>(at));
      rt_fprintf(stream, "'");
      break;
    case 'D': rt_fprintf(stream, "<double> %g", read<double>(at)); break;
    case 'F': rt_fprintf(stream, "<float> %g", static_cast<double>(read<float>(at))); break;
    case 'I': rt_fprintf(stream, "<int> %ld", static_cast<long>(read<int32>(at))); break;
    case 'J': rt_fprintf(stream, "<long> %s", LL_TO_S(read<int64>(at), 10, text, sizeof text)); break;
    case 'L':
    case '[': {
      auto *ref = read<HObject *>(at);
      rt_fprintf(stream, "<%s> 0x%p", ObjectClassName(ref), static_cast<void *>(ref));
      break;
    }
    case 'S': rt_fprintf(stream, "<short> %d", read<int16>(at)); break;
    case 'Z': {
      const int8 b = read<int8>(at);
      // A boolean is stored as a byte; a value other than 0 or 1 is shown as a number so that the
      // odd content stays visible.
      if (b == 0 || b == 1) {
        rt_fprintf(stream, "<boolean> %s", b != 0 ? "true" : "false");
      } else {
        rt_fprintf(stream, "<boolean> %d", b);
      }
      break;
    }
    default: rt_fprintf(stream, "UNKNOWN FIELD KIND '%c'", letter); break;
  }
}

void DumpObjectFields(FILE *stream, JHandle *h, intn level) {
  ClassHandle *chain[kMaxClassChain];
  intn n = 0;
  for (ClassHandle *c = classOf(h); c != nullptr && n < kMaxClassChain; c = unhand_class(c)->superclass)
    chain[n++] = c;
  // The chain was gathered from the object's class upwards and is printed backwards, so root class
  // fields come first. For C extending B extending Object it holds C, B, Object and prints Object,
  // B, C.
  while (n-- > 0) {
    ClassBlock *cb = unhand_class(chain[n]);
    for (uint16 i = 0; i < cb->fields_count; ++i) {
      FieldBlock *fb = &cb->fields[i];
      if (fb->access & ACC_STATIC) continue;
      PR_DumpIndent(stream, level + kFieldIndent);
      rt_fprintf(stream, "+0x%.3lX: .%s = ", static_cast<unsigned long>(fb->u.offset), fb->name);
      DumpValue(stream, fb->signature[0], bodyOf(h) + fb->u.offset);
      rt_fprintf(stream, "\n");
    }
  }
}

// The text of element i of an array of `type` into text.
void elementText(HArray *a, int32 type, int32 i, char *text, uintn size) {
  const void *at = ArrayElementAddress(a, i);
  switch (type) {
    case T_CLASS: {
      auto *ref = read<HObject *>(at);
      if (ref == nullptr) {
        PR_snprintf(text, size, "null");
      } else {
        PR_snprintf(text, size, "%s @ 0x%p", ObjectClassName(ref), static_cast<void *>(ref));
      }
      return;
    }
    case T_BOOLEAN:
    case T_BYTE: PR_snprintf(text, size, "%d", read<int8>(at)); return;
    case T_SHORT: PR_snprintf(text, size, "%d", read<int16>(at)); return;
    case T_INT: PR_snprintf(text, size, "%ld", static_cast<long>(read<int32>(at))); return;
    case T_LONG: LL_TO_S(read<int64>(at), 10, text, size); return;
    case T_FLOAT: PR_snprintf(text, size, "%g", static_cast<double>(read<float>(at))); return;
    case T_DOUBLE: PR_snprintf(text, size, "%g", read<double>(at)); return;
    // Character arrays do not come this way: DumpObject prints them through DumpQuotedChars.
    default: text[0] = '\0'; return;
  }
}

void printRun(FILE *stream, intn level, int32 first, int32 last, const char *text) {
  PR_DumpIndent(stream, level + kFieldIndent);
  if (first == last) {
    rt_fprintf(stream, "[%ld]", static_cast<long>(first));
  } else {
    rt_fprintf(stream, "[%ld..%ld]", static_cast<long>(first), static_cast<long>(last));
  }
  rt_fprintf(stream, " = %s\n", text);
}

// Consecutive elements with the same text make one line.
void DumpElements(FILE *stream, HArray *a, int32 type, intn level) {
  // Both buffers have the same size and elementText is bounded by it, so the strcpy below fits.
  // The 24 extra bytes leave room for the address after a class name.
  char run[OBJECT_NAME_BUFFER + 24], next[OBJECT_NAME_BUFFER + 24];
  const int32 n = ArrayLength(a);
  int32 first = 0;
  for (int32 i = 0; i < n; ++i) {
    elementText(a, type, i, next, sizeof next);
    // Texts are compared, not values, so two floats that print alike with %g share a line. For 7,
    // 7, 7, 9 the change at i = 3 prints "[0..2] = 7", and the call after the loop prints "[3] =
    // 9".
    if (i > 0 && std::strcmp(next, run) == 0) continue;
    if (i > 0) printRun(stream, level, first, i - 1, run);
    std::strcpy(run, next);
    first = i;
  }
  if (n > 0) printRun(stream, level, first, n - 1, run);
}

// The element types that can be named and printed: references, and the primitive codes from
// T_BOOLEAN through T_LONG.
bool knownArrayType(int32 type) { return type == T_CLASS || (type >= T_BOOLEAN && type <= T_LONG); }

void DumpObject(FILE *stream, void *block, PRBool detailed, intn level) {
  auto *h = static_cast<JHandle *>(block);
  // Has to come first: without a methods word there is neither a class nor a type code to read.
  if (h->methods == 0) {
    rt_fprintf(stream, "UNFINISHED JAVA OBJECT %p\n", block);
    return;
  }
  const int32 type = ArrayTypeOfMethods(h->methods);
  if (type == 0) {
    rt_fprintf(stream, "Object <%s>  handle=0x%p, data=0x%p, methods=0x%p\n", ObjectClassName(h), block,
               h->body, reinterpret_cast<void *>(h->methods));
    if (detailed) DumpObjectFields(stream, h, level);
  } else if (type == T_CHAR) {
    rt_fprintf(stream, "Array <%s>  handle=0x%p, data=0x%p  ", ObjectClassName(h), block, h->body);
    DumpQuotedChars(stream, h);
    rt_fprintf(stream, "\n");
  } else if (knownArrayType(type)) {
    rt_fprintf(stream, "Array <%s>  handle=0x%p, data=0x%p\n", ObjectClassName(h), block, h->body);
    if (detailed) DumpElements(stream, h, type, level);
  } else {
    rt_fprintf(stream, "UNKNOWN OBJECT  flags=%lu\n", static_cast<unsigned long>(h->methods));
  }
}

void DumpClassBlock(FILE *stream, void *block, PRBool detailed, intn) {
  auto *self = static_cast<ClassHandle *>(block);
  ClassBlock *cb = unhand_class(self);
  rt_fprintf(stream, "Class record <%s>\n", cb->name != nullptr ? cb->name : "");
  if (!detailed) return;
  // Holds the addresses of the members, because DumpValue reads the reference through the pointer
  // it is given.
  const struct {
    const char *label;
    const void *field;
  } references[] = {{"\tsuperclass: ", &cb->superclass},   {"\tloader: ", &cb->loader},
                    {"\tclassname: ", &cb->classname_string}, {"\tsigners: ", &cb->signers},
                    {"\tprincipalArray: ", &cb->principals}};
  for (const auto &r : references) {
    rt_fprintf(stream, "%s", r.label);
    DumpValue(stream, 'L', r.field);
    rt_fprintf(stream, "\n");
  }
  for (uint16 i = 0; i < cb->fields_count; ++i) {
    FieldBlock *fb = &cb->fields[i];
    if ((fb->access & ACC_STATIC) == 0) continue;
    const char letter = fb->signature[0];
    // 64-bit statics do not fit the field's one-word union, so it holds their address; other
    // values lie in the union itself.
    const void *value = letter == 'J' || letter == 'D' ? fb->u.address : &fb->u.value;
    rt_fprintf(stream, "\tstatic %s: ", fb->name);
    DumpValue(stream, letter, value);
    rt_fprintf(stream, "\n");
  }
  if (poolScanned(cb))
    for (uint16 i = 1; i < cb->constantpool_count; ++i)
      if (keptPoolEntry(self, cb, i)) rt_fprintf(stream, "\tcp item: 0x%p\n", cb->constantpool[i].p);
}

// The heap summary: one row per class (arrays per element type), in the
// order the classes were first met.  The hash table maps a key to its
// row's index + 1, so a lookup stays right when the rows move.

struct SummaryRow {
  // Either a class handle or, for arrays, a small type code. isArrayKey tells them apart by size,
  // as no handle lies at an address as low as T_LONG.
  const void *key;
  int32 count;
  int32 total;
};

// Filled block by block through countBlock, then printed and emptied by printSummary.
struct Summary {
  PRHashTable *table = nullptr;
  SummaryRow *rows = nullptr;
  uint32 capacity = 0;
  uint32 used = 0;
} g_summary;

PRHashNumber keyValue(const void *key) { return static_cast<PRHashNumber>(reinterpret_cast<uintptr_t>(key)); }

// Finds the row of a key or makes one; null when memory runs out. The returned pointer is good
// only until the next call, because growing can move the rows.
SummaryRow *rowOf(const void *key) {
  Summary &s = g_summary;
  if (s.table == nullptr) {
    s.table = PR_NewHashTable(1024, keyValue, PR_CompareValues, PR_CompareValues, nullptr, nullptr);
    if (s.table == nullptr) return nullptr;
  }
  // The table yields null for an absent key, so row 0 is stored as 1 to stay distinguishable.
  if (void *index = PR_HashTableLookup(s.table, key)) return &s.rows[reinterpret_cast<uintptr_t>(index) - 1];
  // Also true for the very first row, when both are 0: capacity goes from 0 to 1024, then to 2048.
  // If the allocation fails, the old rows and capacity remain as they were.
  if (s.used == s.capacity) {
    const uint32 capacity = s.capacity + kSummaryGrowth;
    const size_t bytes = capacity * sizeof(SummaryRow);
    auto *rows = static_cast<SummaryRow *>(s.rows != nullptr ? rt_realloc(s.rows, bytes) : rt_malloc(bytes));
    if (rows == nullptr) return nullptr;
    std::memset(rows + s.capacity, 0, kSummaryGrowth * sizeof(SummaryRow));
    s.rows = rows;
    s.capacity = capacity;
  }
  // `used` grows only after the table has accepted the key, so a failed insertion leaves no row
  // behind.
  if (PR_HashTableAdd(s.table, key, reinterpret_cast<void *>(static_cast<uintptr_t>(s.used + 1))) == nullptr)
    return nullptr;
  SummaryRow *row = &s.rows[s.used++];
  *row = SummaryRow{key, 0, 0};
  return row;
}

void countBlock(const void *key, uint32 size) {
  // A block whose row cannot be made is left out of the summary, and the walk goes on.
  if (SummaryRow *row = rowOf(key)) {
    ++row->count;
    row->total += static_cast<int32>(size);
  }
}

// Arrays have no class of their own: they count under their type code.
bool isArrayKey(const void *key) { return reinterpret_cast<uintptr_t>(key) <= T_LONG; }

const char *arrayKeyName(const void *key) {
  // Indexed by type code, so the positions matter: 2 is "[L", 4 is "[Z", 10 is "[I" and 11, the
  // highest key isArrayKey accepts, is "[J". The empty strings fill codes that are not element
  // types.
  static const char *const kNames[] = {"", "", "[L", "", "[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
  return kNames[reinterpret_cast<uintptr_t>(key)];
}

void SummarizeObject(void *block, uint32 size) {
  auto *h = static_cast<JHandle *>(block);
  if (h->methods == 0) return;
  const int32 type = ArrayTypeOfMethods(h->methods);
  if (type == 0) {
    countBlock(classOf(h), size);
  } else if (knownArrayType(type)) {
    countBlock(reinterpret_cast<const void *>(static_cast<uintptr_t>(type)), size);
  }
}

void SummarizeClassBlock(void *, uint32 size) {
  // Class records are counted as instances of java.lang.Class, and skipped as long as that class
  // is not loaded.
  if (classJavaLangClass != nullptr) countBlock(classJavaLangClass, size);
}

// Whole-number division that drops the remainder, so 100 bytes in 3 blocks average 33; an empty
// summary gives 0 instead of dividing by zero.
int32 average(int32 total, int32 count) { return count != 0 ? total / count : 0; }

void printRowFlags(FILE *stream, const void *key) {
  if (isArrayKey(key)) {
    rt_fprintf(stream, "--------   %s\n", arrayKeyName(key));
    return;
  }
  ClassBlock *cb = unhand_class(static_cast<ClassHandle *>(const_cast<void *>(key)));
  const struct {
    bool on;
    const char *letter;
  } flags[] = {{(cb->flags & kLockedFlag) != 0, "L"},          {(cb->flags & CCF_Resolving) != 0, "R"},
               {(cb->flags & CCF_Linked) != 0, "I"},      {(cb->flags & CCF_Verified) != 0, "V"},
               {(cb->flags & CCF_IsPrimitive) != 0, "P"}, {(cb->flags & CCF_Sticky) != 0, "X"},
               {(cb->flags & CCF_HasStatics) != 0, "S"},  {cb->finalizer != nullptr, "F"}};
  // One position per flag keeps the column eight characters wide, matching the dashes of array
  // rows. A class that is resolved, linked and verified and has no other flag prints "-RIV----".
  for (const auto &f : flags) rt_fprintf(stream, "%s", f.on ? f.letter : "-");
  rt_fprintf(stream, "   %s\n", cb->name);
}

void printSummary(FILE *stream) {
  Summary &s = g_summary;
  rt_fprintf(stream, "%8s   %12s   %8s   %8s   %s\n\n", "Count", "Total Size", "Avg Size", "Flags", "Class");
  int32 count = 0, total = 0;
  for (uint32 i = 0; i < s.used; ++i) {
    const SummaryRow &row = s.rows[i];
    rt_fprintf(stream, "%8ld   %12ld   %8ld   ", static_cast<long>(row.count), static_cast<long>(row.total),
               static_cast<long>(average(row.total, row.count)));
    printRowFlags(stream, row.key);
    count += row.count;
    total += row.total;
  }
  rt_fprintf(stream, "\n%8ld   %12ld   %8ld              Totals\n\n", static_cast<long>(count),
             static_cast<long>(total), static_cast<long>(average(total, count)));
  rt_fprintf(stream, "L=Locked, R=Resolved, I=Init, V=Verif, P=Prim, X=Sticky, S=Statics, F=Finalizer\n");
  // The tally is dropped after printing, so the next summary starts from zero instead of adding to
  // this one, and no class handle is kept as a key across later collections.
  if (s.table != nullptr) PR_HashTableDestroy(s.table);
  rt_free(s.rows);
  s = Summary{};
}

uint16 stressFromEnvironment() {
  const char *text = std::getenv("JAVA_GC_STRESS");
  // An unset variable or text that is not a number gives 0; of a larger number the low 16 bits
  // remain.
  return text != nullptr ? static_cast<uint16>(std::atoi(text)) : 0;
}

}  // namespace

// Call it before InitializeHeap: class collection is consulted there once, when the root finders
// are registered. The verbose setting is read at each collection.
void SetCollectionOptions(int16 verbose, int16 classCollection) {
  g_options.verbose = verbose != 0;
  g_options.classCollection = classCollection != 0;
}

int32 InitializeHeap(int32 maximumHeapSize, int32 minimumHeapSize) {
  // Sizes of zero or less mean "not given": the limit becomes 64 MB and the initial size 0. An
  // initial size above the limit is lowered to it, so a minimum of 32 MB with a maximum of 16 MB
  // starts at 16 MB.
  const uint32 limit = maximumHeapSize > 0 ? static_cast<uint32>(maximumHeapSize) : kDefaultMaximumHeap;
  uint32 initial = minimumHeapSize > 0 ? static_cast<uint32>(minimumHeapSize) : 0;
  if (initial > limit) initial = limit;
  PR_InitGC(0, 0, 0);
  PR_SetGCHeapLimit(limit);
  PR_GrowGCHeap(initial);
  // Must precede the registrations below, whose callbacks work through this pointer.
  g_info = PR_GetGCInfo();
  PR_SetBeginGCHook(BeginCollection, nullptr);
  PR_SetEndGCHook(EndCollection, nullptr);
  PR_RegisterRootFinder(ScanJavaThreadRoots, "scan java threads", nullptr);
  PR_RegisterRootFinder(ScanClassTableRoots, "scan class table", nullptr);
  if (!g_options.classCollection) PR_RegisterRootFinder(ScanAllClasses, "scan all classes", nullptr);
  // The initializers are positional: scan, finalize, dump, summarize, free, weak-link offset and
  // kind letter. This type has no scan callback, so nothing inside its blocks is followed.
  const PRGCType noReference{nullptr, nullptr, DumpObject, SummarizeObject, nullptr, nullptr, 'U'};
  const PRGCType weakLink{ScanWeakLinkObject, nullptr, DumpObject, SummarizeObject, nullptr, WeakLinkOffset, 'W'};
  const PRGCType ordinary{ScanObject, nullptr, DumpObject, SummarizeObject, nullptr, nullptr, 'S'};
  // Differs from the ordinary type in its finalize callback and letter, so only objects allocated
  // with this type have their finalizer run.
  const PRGCType finalizable{ScanObject, FinalizeObject, DumpObject, SummarizeObject, nullptr, nullptr, 'F'};
  const PRGCType classBlock{ScanClassBlock, nullptr, DumpClassBlock, SummarizeClassBlock, FreeClassBlock,
                            nullptr, 'C'};
  VMObjectTypes types;
  types.noReference = PR_RegisterType(&noReference);
  types.weakLink = PR_RegisterType(&weakLink);
  types.ordinary = PR_RegisterType(&ordinary);
  types.finalizable = PR_RegisterType(&finalizable);
  types.classBlock = PR_RegisterType(&classBlock);
  SetVMObjectTypes(&types);
  PR_RegisterSummaryPrinter(PrintHeapSummary, nullptr);
  SetCollectionStress(stressFromEnvironment());
  return 1;
}

// Prints what the summarize callbacks have gathered so far and clears it, so a second call without
// a new heap walk shows no rows.
void PrintHeapSummary(FILE *stream, void *) { printSummary(stream); }

void CollectGarbage(void) {
  PR_GC();
  // Comes after PR_GC has returned, outside the collection's callbacks, during which
  // FreeClassBlock merely queues the pools of dead classes.
  FreeClassArenas();
}

void ForceFinalization(void) { PR_ForceFinalize(); }

int64 HeapTotalBytes(void) {
  const PRGCInfo *info = PR_GetGCInfo();
  // Busy plus free bytes: 3 MB in use and 1 MB free report 4 MB.
  return static_cast<int64>(static_cast<int32>(info->busyBytes)) + static_cast<int32>(info->freeBytes);
}

int64 HeapFreeBytes(void) { return static_cast<int32>(PR_GetGCInfo()->freeBytes); }

int64 HeapTotalBytesHeldBack(void) { return 0; }

int64 HeapFreeBytesHeldBack(void) { return 0; }

// The collector already owns the native thread; this gives it a Java Thread object and an
// environment, so that finalizers can run Java code on it.
void StartFinalizerThread(void) {
  ExecEnv *ee = EE();
  HObject *thread = execute_java_constructor(ee, "java/lang/Thread", classJavaLangThread, "()");
  if (thread == nullptr) {
    ConsolePrintf(consoleErrorStream, "Cannot make the Thread object of the finalizer thread\n");
    return;
  }
  // Prepared before `eetop` points to it, because scanThreadRoots walks the frames of whatever
  // environment it finds there.
  InitializeExecEnv(&g_finalizerEnv, thread);
  auto *body = static_cast<Classjava_lang_Thread *>(thread->body);
  PRThread *finalizer = PR_GetGCInfo()->finalizerThread;
  // Without a finalizer thread this stays 0, which scanThreadRoots takes as having no stack to
  // scan.
  body->PrivateInfo = reinterpret_cast<int32>(finalizer);
  if (finalizer != nullptr) sysThreadSetJavaThread(finalizer, thread);
  body->eetop = &g_finalizerEnv;
  static const unicode kName[] = {'F', 'i', 'n', 'a', 'l', 'i', 'z', 'e', 'r', ' ', 't', 'h', 'r', 'e', 'a', 'd'};
  // The Thread's name is a character array, not a String; its length of 16 comes from the table,
  // which has no terminating null.
  body->name = makeJavaCharArray(kName, sizeof kName / sizeof kName[0]);
  // The highest Java priority, set in the object here and on the native thread below, so that both
  // agree.
  body->priority = 10;
  body->daemon = 1;
  if (finalizer != nullptr) sysThreadSetPriority(finalizer, 10);
}

// Returns either a constant or the shared g_objectName, so the caller must not free the result and
// must use it before the next call.
const char *ObjectClassName(HObject *handle) {
  static const char *const kTypeNames[] = {"boolean", "char", "float", "double", "byte", "short", "int", "long"};
  if (handle == nullptr) return "null";
  if (handle->methods == 0) return "???";
  const int32 type = ArrayTypeOfMethods(handle->methods);
  if (type == 0) {
    vmFormatString(g_objectName, sizeof g_objectName, "%s", unhand_class(classOf(handle))->name);
    return g_objectName;
  }
  const long length = ArrayLength(handle);
  if (type == T_CLASS) {
    ClassHandle *element = *ArrayElementClassSlot(handle);
    vmFormatString(g_objectName, sizeof g_objectName, "%s[%ld]",
                   element != nullptr ? unhand_class(element)->name : "???", length);
  } else if (type >= T_BOOLEAN && type <= T_LONG) {
    // Type codes start at T_BOOLEAN, hence the subtraction: T_INT is 10, 10 - 4 = 6 picks "int",
    // and five elements give "int[5]".
    vmFormatString(g_objectName, sizeof g_objectName, "%s[%ld]", kTypeNames[type - T_BOOLEAN], length);
  } else {
    vmFormatString(g_objectName, sizeof g_objectName, "UNKNOWN KIND %ld", static_cast<long>(type));
  }
  return g_objectName;
}

void SetReferenceTableMarkers(const ReferenceTableMarkers *markers) {
  // The record is copied, so the caller's need not outlive the call. Null clears all markers, and
  // their tables are then no longer scanned.
  g_markers = markers != nullptr ? *markers : ReferenceTableMarkers{};
}

// Returns the level it replaces, so a caller can change the stress for a while and put the old one
// back.
uint16 SetCollectionStress(uint16 level) {
  const uint16 previous = collectionStress;
  collectionStress = level;
  return previous;
}
