// jvcompiler.cpp: the hook slots, the linkage vector and the start of an
// outside just-in-time compiler (see thread/jvcompiler.h).
#include "thread/jvcompiler.h"

#include <cstring>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvprofile.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "jvpool.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

// All slots start null, meaning no compiler is attached, so each use below tests its slot first.
CompilerHookSlots compilerHooks = {};
bool16 vmDebugging = PR_FALSE;

// The JNI module's routines and variables are bound weakly: their
// entries are null while that module is not built in.
extern "C" {
__attribute__((weak)) extern void *jniGlobalRefs;
__attribute__((weak)) int32 jni_AddRef(ExecEnv *ee, HObject *object);
}

namespace {

// The table is included twice with LINKAGE defined differently: here it yields the indexes alone,
// for the checks at compile time, and further down the addresses.
#define LINKAGE(index, address) index,
constexpr int kLinkageIndexes[] = {
#include "jvlinkage.tbl"
};
#undef LINKAGE

// Each index must equal its position. Since the vector is filled by position, a swapped or skipped
// row would hand the compiler the wrong routine under a given number; this makes it a compile
// error.
constexpr bool indexesRunInOrder() {
  for (int i = 0; i < static_cast<int>(sizeof kLinkageIndexes / sizeof kLinkageIndexes[0]); ++i)
    if (kLinkageIndexes[i] != i) return false;
  return true;
}
static_assert(sizeof kLinkageIndexes / sizeof kLinkageIndexes[0] == COMPILER_LINKAGE_ENTRIES,
              "the linkage vector has 76 entries");
static_assert(indexesRunInOrder(), "the linkage vector's entries are listed in order");

#define LINKAGE(index, address) reinterpret_cast<void *>(address),
// One slot more than the counted entries, holding a null that ends the vector.
void *g_linkage[COMPILER_LINKAGE_ENTRIES + 1] = {
#include "jvlinkage.tbl"
    nullptr};
#undef LINKAGE

// Set only after the library's start routine has returned, so a query made during the start still
// gets 0.
int16 g_compilerStarted = 0;

constexpr const char kStartEntry[] = "java_lang_Compiler_start";
// makeJavaString takes at most this many bytes at once.
constexpr size_t kPrintPiece = 0xFFFF;

}  // namespace

void **CompilerLinkageVector(void) { return g_linkage; }

// Looks for a library that exports the start entry and calls it with the linkage vector. Without
// one it returns PR_FALSE, and the started flag is left as it was.
bool16 StartCompilerLibrary(void) {
  PRLibrary *library = nullptr;
  auto start = reinterpret_cast<CompilerStartEntry>(sysFindLibraryEntry(kStartEntry, &library));
  if (start == nullptr) return PR_FALSE;
  start(g_linkage);
  g_compilerStarted = 1;
  return PR_TRUE;
}

int16 DidCompilerInitialize(void) { return g_compilerStarted; }

bool16 InvokeCompiledMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee) {
  if (vmDebugging) {
    // Under a debugger compiled methods run as bytecode, from now on too.
    MethodInvoker bytecode =
        (mb->fb.access & ACC_SYNCHRONIZED) != 0 ? InvokeSynchronizedJavaMethod : InvokeJavaMethod;
    if (bytecode != nullptr) {
      // Storing the bytecode invoker in the method sends later calls straight to it, without
      // passing through here, and this holds even if vmDebugging is cleared afterwards.
      mb->invoker = bytecode;
      return bytecode(o, mb, words, ee);
    }
  } else if (compilerHooks.invokeCompiled != nullptr) {
    return compilerHooks.invokeCompiled(o, mb, words, ee);
  }
  // Reached when the hook is empty or, under debugging, when there is no bytecode invoker; the
  // caller gets a pending InternalError along with PR_FALSE.
  SignalError(ee, "java/lang/InternalError", "Error! Compiled methods not supported");
  return PR_FALSE;
}

// The scratch frame is for the hook's use; without a hook the stored link is followed and scratch
// stays untouched.
JavaFrame *CompiledFramePrev(JavaFrame *frame, JavaFrame *scratch) {
  if (compilerHooks.compiledFramePrev != nullptr) return compilerHooks.compiledFramePrev(frame, scratch);
  return frame->prev;
}

// Null means that no position is known, since only the compiler can map its code back to bytecode.
uint8 *CompiledFramePC(JavaFrame *frame, MethodBlock *mb) {
  return compilerHooks.compiledFramePC != nullptr ? compilerHooks.compiledFramePC(frame, mb) : nullptr;
}

void SetCompiledFrameAnnotation(void *a, void *b) {
  if (compilerHooks.frameAnnotation != nullptr) compilerHooks.frameAnnotation(a, b);
}

// Prints through Java's System.out. The result is 0 when the class is not loaded, the field is
// missing or null, or a string cannot be made; otherwise it is what the last print call returned.
int32 PrintToConsole(const char *text) {
  ClassHandle *system = FindLoadedClass("java/lang/System", nullptr);
  if (system == nullptr) return 0;
  // The address of the field is kept, not its value, so each piece goes to the stream that out
  // holds at that moment.
  auto *out = static_cast<HObject **>(FindStaticFieldAddress(system, "out"));
  if (out == nullptr || *out == nullptr) return 0;
  int32 result = 0;
  size_t left = std::strlen(text);
  // The body runs at least once, so an empty text still makes one print call.
  do {
    // A text of 70,000 bytes goes out as 65,535 and then 4,465; the limit keeps the cast to uint16
    // below from losing bits.
    const size_t piece = left < kPrintPiece ? left : kPrintPiece;
    Hjava_lang_String *s = makeJavaString(text, static_cast<uint16>(piece));
    if (s == nullptr) return 0;
    result = execute_java_dynamic_method(EE(), *out, "print", "(Ljava/lang/String;)V", s);
    text += piece;
    left -= piece;
  } while (left > 0);
  return result;
}
