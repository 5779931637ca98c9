// jvjridefine.cpp: the environment interface's class definition: a class
// of a class loader parsed from bytes native code holds, then linked.
//
// The loader must have run its constructor (its first field, the
// initialised flag, is set).  A failed parse raises what the parser left
// pending, else ClassFormatError with its detail; a failed link raises
// the error class the linker names, which is a full name already.

#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jri/jvjri.h"

namespace {

// ClassLoader's first field: whether its constructor finished.
bool loaderInitialized(HObject *loader) { return *static_cast<const int32 *>(loader->body) != 0; }

}  // namespace

extern "C" jref jri_DefineClass(JRIEnv *env, jint, jref loader, const jbyte *bytes, jsize length) {
  ExecEnv *ee = jri_Env(env);
  auto *owner = reinterpret_cast<HObject *>(loader);
  if (owner == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  if (!loaderInitialized(owner)) {
    SignalError(ee, "java/lang/SecurityException", "ClassLoader object not initialized.");
    return nullptr;
  }
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  unhand_class(cb)->loader = owner;
  const auto *first = reinterpret_cast<const uint8 *>(bytes);
  const char *message = nullptr;
  EnterClassLoadingLocks();
  const bool16 defined = DefineClassFromBytes(first, first + (length > 0 ? length : 0), cb, owner, nullptr,
                                              &message, nullptr, nullptr);
  ExitClassLoadingLocks();
  if (!defined) {
    if (ee->exceptionKind <= 0) SignalError(ee, "java/lang/ClassFormatError", message);
    return nullptr;
  }
  if (const char *error = LinkClass(cb, &message)) {
    SignalError(ee, error, message);
    return nullptr;
  }
  return reinterpret_cast<jref>(cb);
}
