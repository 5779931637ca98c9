/*
 * jvcompiler.h: the hook slots through which an outside just-in-time
 * compiler plugs into the VM.  Every slot is null until a compiler fills
 * it, and the VM then behaves as it would without a compiler.
 */
#ifndef BEANVM16_JVCOMPILER_H
#define BEANVM16_JVCOMPILER_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

typedef struct CICcontext CICcontext;

typedef struct CompilerHookSlots {
  /* Before a class's initialiser code is freed. */
  void (*classRelease)(ClassBlock *cb);
  /* For each class memory pool that is freed. */
  void (*classMemory)(ClassPool *pool);
  /* The name of the compiled-code attribute the compiler reads itself, and
   * its reader (reader, method, attribute length). */
  const char *attributeName;
  void (*readAttribute)(CICcontext *context, MethodBlock *mb, uint32 length);
} CompilerHookSlots;

PR_PUBLIC_DATA(CompilerHookSlots) compilerHooks;

PR_END_EXTERN_C

#endif
