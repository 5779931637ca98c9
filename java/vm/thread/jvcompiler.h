/*
 * jvcompiler.h: the interface of an outside just-in-time compiler.
 *
 * A compiler is a library of the module registry exporting
 * "java_lang_Compiler_start"; StartCompilerLibrary finds that entry in the
 * loaded libraries and calls it with the linkage vector: 76 addresses of
 * VM routines and variables (thread/jvlinkage.tbl), then a null.  The
 * compiler plugs itself in through the hook slots, the first five and the
 * attribute name through the vector, the others through the exported
 * `compilerHooks` record.  Every slot is null until a compiler fills it,
 * and the VM then behaves as it would without a compiler.
 */
#ifndef BEANVM16_JVCOMPILER_H
#define BEANVM16_JVCOMPILER_H

#include "beanvm16/jvexec.h"
#include "jvhooks.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The hook slots and `compilerHooks`: jvhooks.h. */

/* Entries of the linkage vector. */
#define COMPILER_LINKAGE_ENTRIES 76
/* The compiler's start entry: it receives the vector. */
typedef void (*CompilerStartEntry)(void **linkage);

/* The linkage vector: COMPILER_LINKAGE_ENTRIES addresses, then a null. */
PR_PUBLIC_API(void **) CompilerLinkageVector(void);
/* Calls "java_lang_Compiler_start" of the first loaded library exporting
 * it with the vector; whether a compiler started. */
PR_PUBLIC_API(bool16) StartCompilerLibrary(void);
/* 1 once a compiler was started, else 0. */
PR_PUBLIC_API(int16) DidCompilerInitialize(void);

/* The VM's debugging setting (VM creation copies it from the start-up
 * record): while set, compiled methods run as bytecode. */
PR_PUBLIC_DATA(bool16) vmDebugging;

/* The invoker of methods marked compiled (ACC_MACHINE_COMPILED). */
PR_PUBLIC_API(bool16) InvokeCompiledMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
/* CompiledFramePrev, the frame before a compiled frame:
 * beanvm16/jvexec.h. */
/* The pc of a compiled frame: the compiler's answer, else null. */
PR_PUBLIC_API(uint8 *) CompiledFramePC(JavaFrame *frame, MethodBlock *mb);
/* Hands the two values to the compiler's annotation hook; nothing
 * without one. */
PR_PUBLIC_API(void) SetCompiledFrameAnnotation(void *a, void *b);
/* System.out.print(text) when System has its stream: the call's result,
 * else 0. */
PR_PUBLIC_API(int32) PrintToConsole(const char *text);

PR_END_EXTERN_C

#endif
