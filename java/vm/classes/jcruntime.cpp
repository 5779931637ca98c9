// jcruntime.cpp: the natives of java.lang.Runtime and
// corvane.misc.ObjectHeader (see classes/jcruntime.h).
#include "classes/jcruntime.h"

#include <string.h>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "beanvm16/jvexcept.h"
#include "thread/jvgc.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvsys.h"
#include "classes/jcshared.h"

// Connects Runtime's Java methods to the heap, the collector and the system layer, and lets
// ObjectHeader read and write the header bits of an object. The natives that take strings copy
// them to C text with textOf, hand the text on, and free each copy before returning. Where an
// argument is null or memory runs out, they raise a Java exception and return null or 0. Two
// switches outlive the calls: this one and callProfiling.
int16 runFinalizersOnExit = 0;

namespace {

// A string's text in the runtime's heap (free it with rt_free); null with
// OutOfMemoryError raised when there is no room.
char *textOf(Hjava_lang_String *string) {
  char *text = allocCString(string);
  if (text == nullptr) SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
  return text;
}

}  // namespace

int32 SetCallProfiling(int16 on) {
  // ProfileReset runs only when switching on. With on = 1 and a failed reset 0 is stored, so the
  // profiler is not left on without a table; with on = 0 the reset is skipped. The result is 0
  // either way, so a caller learns of a failure only from callProfiling.
  callProfiling = on != 0 && !ProfileReset() ? 0 : on;
  return 0;
}

void java_lang_Runtime_exitInternal(HObject *, int32 status) { sysExit(status); }

void java_lang_Runtime_runFinalizersOnExit0(void *, int32 on) { runFinalizersOnExit = on != 0 ? 1 : 0; }

// The held-back part is counted here and in totalMemory alike; adding it to one figure alone would
// make the two impossible to compare.
int64 java_lang_Runtime_freeMemory(HObject *) { return HeapFreeBytes() + HeapFreeBytesHeldBack(); }

int64 java_lang_Runtime_totalMemory(HObject *) { return HeapTotalBytes() + HeapTotalBytesHeldBack(); }

void java_lang_Runtime_gc(HObject *) { CollectGarbage(); }

void java_lang_Runtime_runFinalization(HObject *) { ForceFinalization(); }

// The interpreter keeps no instruction or call trace: the switches are
// accepted and change nothing.
void java_lang_Runtime_traceInstructions(HObject *, int32) {}

void java_lang_Runtime_traceMethodCalls(HObject *, int32) {}

Hjava_lang_String *java_lang_Runtime_initializeLinkerInternal(HObject *) {
  char *path = sysGetLibraryPath();
  // No path gives a null string, with no exception raised here.
  if (path == nullptr) return nullptr;
  Hjava_lang_String *string = makeJavaStringUTF(path);
  rt_free(path);
  return string;
}

Hjava_lang_String *java_lang_Runtime_buildLibName(HObject *, Hjava_lang_String *directory,
                                                  Hjava_lang_String *name) {
  if (jc::RefusedAsNull(directory) || jc::RefusedAsNull(name)) return nullptr;
  char *where = textOf(directory);
  // The name is converted only once the directory has been, so a non-null "what" proves that both
  // texts exist. On failure textOf has already raised the error.
  char *what = where != nullptr ? textOf(name) : nullptr;
  Hjava_lang_String *built = nullptr;
  if (what != nullptr) {
    // The directory, a separator, the name and ".dll".
    const int32 size = static_cast<int32>(strlen(where) + strlen(what) + 6);
    // The 6 extra bytes are one for the separator, four for ".dll" and one for the terminator:
    // "C:\lib" (6) and "net" (3) give 15, for 14 characters and the null.
    char *buffer = static_cast<char *>(rt_malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) {
      SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    } else {
      sysBuildLibName(buffer, size, where, what);
      built = makeJavaStringUTF(buffer);
      rt_free(buffer);
    }
  }
  rt_free(what);
  rt_free(where);
  return built;
}

int32 java_lang_Runtime_loadFileInternal(HObject *, Hjava_lang_String *file) {
  if (jc::RefusedAsNull(file, "filename")) return 0;
  char *name = textOf(file);
  if (name == nullptr) return 0;
  const bool16 loaded = sysLoadLibrary(name);
  rt_free(name);
  // A library that does not load gives 0 without an exception, unlike a null name or lack of
  // memory. The comparison makes the answer exactly 0 or 1.
  return loaded != 0;
}

int32 corvane_misc_ObjectHeader_GetObjectHeader(void *, HObject *object) {
  if (jc::RefusedAsNull(object, "missing parameter")) return 0;
  return PR_GetObjectHeader(object->body);
}

int32 corvane_misc_ObjectHeader_SetObjectHeader(void *, HObject *object, int32 bits) {
  if (jc::RefusedAsNull(object, "missing parameter")) return 0;
  return PR_SetObjectHeader(object->body, bits);
}
