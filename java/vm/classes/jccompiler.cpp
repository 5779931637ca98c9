// jccompiler.cpp: the natives of java.lang.Compiler (see
// classes/jccompiler.h).
#include "classes/jccompiler.h"

#include "thread/jvcompiler.h"
#include "jvhooks.h"

namespace {

// True means the exception is already pending, so a caller must return its zero result at once and
// leave the hook uncalled.
bool isNull(const void *argument) {
  if (argument != nullptr) return false;
  SignalError(nullptr, "java/lang/NullPointerException", nullptr);
  return true;
}

}  // namespace

void java_lang_Compiler_initialize(void *) { StartCompilerLibrary(); }

int32 java_lang_Compiler_compileClass(void *, ClassHandle *cb) {
  if (isNull(cb)) return 0;
  // An empty slot stops the && and gives 0. The hook's own result is also reduced to 0 or 1, so a
  // hook that returns 4 yields 1.
  return compilerHooks.compileClass != nullptr && compilerHooks.compileClass(cb);
}

int32 java_lang_Compiler_compileClasses(void *, JHandle *names) {
  if (isNull(names)) return 0;
  return compilerHooks.compileClasses != nullptr && compilerHooks.compileClasses(names);
}

JHandle *java_lang_Compiler_command(void *, JHandle *argument) {
  if (isNull(argument)) return nullptr;
  return compilerHooks.command != nullptr ? compilerHooks.command(argument) : nullptr;
}

void java_lang_Compiler_enable(void *) {
  // The slot is read at each call, so nothing here needs resetting when its content changes.
  if (compilerHooks.enable != nullptr) compilerHooks.enable();
}

void java_lang_Compiler_disable(void *) {
  if (compilerHooks.disable != nullptr) compilerHooks.disable();
}
