/*
 * jvnative.h: method invokers, the binding of native methods and the
 * mangling of their names.
 *
 * Every method block carries its invoker, which every caller uses.  A
 * bytecode invoker only pushes the callee's frame (the interpreter runs
 * it); a native invoker runs the native and leaves its result on the
 * caller's operand stack; any invoker returns false with an exception
 * pending.  A native method starts with LinkNativeMethod, which binds it
 * on its first call, under the monitor of its class, to a stub of a static
 * native table or to a JNI function of a loaded library; binding is
 * one-way, and a failed binding is searched again at the next call.  The
 * natives of classes with a class loader are never bound from a library.
 * Symbol names are built in bounded buffers and always NUL-terminated; a
 * static-table name cut by its buffer is never searched.
 */
#ifndef BEANVM16_JVNATIVE_H
#define BEANVM16_JVNATIVE_H

#include "basert16/prlink.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* A static-table stub: (the method's first argument word, ee) -> the word
 * just past the result it left there. */
typedef uint32 *(*NativeStub)(uint32 *operands, ExecEnv *ee);

/* The host's hooks: told of every native bound to a static-table stub,
 * and performing a static-table native's call in place of its stub (for
 * methods whose local-variable-table word the host has set). */
typedef void (*NativeBindHook)(MethodBlock *mb);
typedef uint32 *(*NativeCallHook)(MethodBlock *mb, uint32 *operands, ExecEnv *ee);

/* The symbol buffers' sizes. */
#define NATIVE_STUB_NAME_SIZE 300
#define NATIVE_JNI_NAME_SIZE 1024

/* Mangling modes and kinds. */
enum { MANGLE_STUB = 0, MANGLE_JNI_SHORT = 3, MANGLE_JNI_LONG = 4 };
enum { MANGLE_STUB_CLASS = 0, MANGLE_STUB_METHOD = 1, MANGLE_JNI = 4 };

PR_PUBLIC_API(bool16) InvokeJavaMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeSynchronizedJavaMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeNativeStub(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeSynchronizedNativeStub(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeJNINative(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeSynchronizedJNINative(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) LinkNativeMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
PR_PUBLIC_API(bool16) InvokeAbstractMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);

/* The first invoker of a method, by its access flags. */
PR_PUBLIC_API(MethodInvoker) ChooseInvoker(ClassHandle *cb, MethodBlock *mb);

/* True when a stub (a JNI function) was bound as the method's code. */
PR_PUBLIC_API(bool16) LookupNativeStub(MethodBlock *mb);
PR_PUBLIC_API(bool16) LookupJNINative(MethodBlock *mb);

/* Writes the method's symbol name of that mode; true when nothing of it
 * was cut by the buffer. */
PR_PUBLIC_API(bool16) MangleNativeName(MethodBlock *mb, char *buffer, int32 size, int32 mode);
/* Writes one modified-UTF-8 name by kind (NUL-terminated); the bytes
 * written before the NUL. */
PR_PUBLIC_API(int32) MangleUTFName(const char *name, char *buffer, int32 size, int32 kind);
/* "_%.5x" of the character into [buffer, end), cut short at end; the bytes
 * written (no NUL). */
PR_PUBLIC_API(int32) MangleEscape(unicode character, char *buffer, char *end);

/* One row of a static native table, as the start-up check reads it (a
 * null class name ends the rows). */
typedef struct NativeTableRow {
  const char *className;
  const char *method;
  const char *symbol; /* the stub's name in the table */
  char kind;          /* 's' static, 'i' instance */
  int32 words;        /* Java argument words, the receiver not counted */
  char result;        /* 'v' void, 'z' boolean, 'w' one word, 'f' float, 'd' two words */
} NativeTableRow;

/* The VM's own rows, and the static table NODL_TABLE hands the runtime. */
PR_PUBLIC_API(const NativeTableRow *) NativeTableRows(void);
PR_PUBLIC_API(const PRStaticSymbol *) NODL_TABLE(void);
/* Compares each row with its class's method (found on the system class
 * path): a native of that name, alone of its name, static or not as the
 * row says, with the row's argument words and result kind, and the row's
 * symbol the linker's name for it.  Prints a line to the console for each
 * row that differs; the number of such rows. */
PR_PUBLIC_API(int32) CheckNativeTable(ExecEnv *ee, const NativeTableRow *rows);

/* Keeps the host's hooks (either may be null). */
PR_PUBLIC_API(void) setNativeMethodMunging(NativeBindHook bind, NativeCallHook call);

PR_END_EXTERN_C

#endif
