/*
 * jvhooks.h: what the VM's base calls in the VM's other modules.
 *
 * These are the routines of class lookup, exceptions, call-ins, the
 * loaded-class table, the system layer and the verifier, and the hook slots
 * of an outside compiler.  The base calls them by these names.  Those marked as the library's are defined by their
 * own module (and exported); the others belong to modules not yet part of
 * the library, so the program that loads the library supplies them (the
 * tests do).
 */
#ifndef BEANVM16_JVHOOKS_H
#define BEANVM16_JVHOOKS_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Exceptions and the calling thread's environment (the library's). */
PR_PUBLIC_API(ExecEnv *) EE(void);
PR_PUBLIC_API(void) SignalError(ExecEnv *ee, const char *className, const char *message);
PR_PUBLIC_API(void) SignalOutOfMemory(void);

/* Class lookup and the loaded-class table (the library's). */
PR_PUBLIC_API(ClassHandle *) FindLoadedClass(const char *name, HObject *loader);
PR_PUBLIC_API(ClassHandle *) LockedPreviouslyLoadedAnywhere(const char *name);
PR_PUBLIC_API(ClassHandle *) FindClassFromClass(ExecEnv *ee, const char *name, bool16 resolve,
                                                ClassHandle *from);
/* A system class, made sticky. */
PR_PUBLIC_API(ClassHandle *) FindStickySystemClass(ExecEnv *ee, const char *name, bool16 resolve);
/* Makes the nine primitive classes ("int", "void" ...). */
PR_PUBLIC_API(void) MakeAllPrimitiveClasses(void);
PR_PUBLIC_API(void) AddBinClass(ClassBlock *cb);
/* Resolves the String entry `index` of the class's pool into an interned
 * String (the entry's tag gains 0x80); false when it can't. */
PR_PUBLIC_API(bool16) ResolveStringConstant(ClassBlock *cb, uint32 index, ExecEnv *ee);

/* A class loader's answer for a name: runs the loader's Java code, which
 * links and resolves the class itself; null when it has none (the
 * library's, classes/jcloader.h). */
PR_PUBLIC_API(ClassHandle *) ClassLoaderFindClass(ExecEnv *ee, HObject *loader, const char *name, bool16 resolve);
/* Runs the class's static initialiser; a failure leaves
 * ExceptionInInitializerError (or the error itself) pending (the
 * library's). */
void RunStaticInitializer(ClassHandle *cb);
/* Gives every method of the class the invoker its kind calls for (the
 * library's). */
void InitMethodInvokers(ClassHandle *cb);

/* Calls into Java (the library's). */
PR_PUBLIC_API(HObject *) execute_java_constructor(ExecEnv *ee, const char *className, ClassHandle *cb,
                                                  const char *signature, ...);
PR_PUBLIC_API(int32) execute_java_static_method(ExecEnv *ee, ClassHandle *cb, const char *method,
                                                const char *signature, ...);
PR_PUBLIC_API(int32) execute_java_dynamic_method(ExecEnv *ee, HObject *object, const char *method,
                                                 const char *signature, ...);
/* The JNI module's local references, as the JNI invokers use them: a
 * native call's references live in a frame of their own (the table's base
 * and top saved when it opens, put back when it closes); a reference is +n
 * for local entry n, -n for global entry n, 0 for null, and an object
 * already in the frame keeps its entry. */
typedef struct JNILocalFrame {
  uint32 base, top;
} JNILocalFrame;
PR_PUBLIC_API(void) jni_OpenLocalFrame(ExecEnv *ee, JNILocalFrame *saved);
PR_PUBLIC_API(void) jni_CloseLocalFrame(ExecEnv *ee, const JNILocalFrame *saved);
PR_PUBLIC_API(int32) jni_AddRef(ExecEnv *ee, HObject *object);
PR_PUBLIC_API(HObject *) jni_RefToObject(ExecEnv *ee, int32 ref);

/* What a new environment gets and a deleted one gives back of the native
 * interfaces (the library's, jni/ and jri/): the JNI direct table and an
 * empty local table, the JRI interface slots; the local table freed, and
 * the runtime memory of the environment's JRI copies (all environments'
 * for null).  jni_RegisterRoots registers the collector's markers of both
 * JNI tables: each Java thread's local table through its thread, the
 * global table and the local table of every environment without a Java
 * thread through jni_MarkRoots. */
PR_PUBLIC_API(void) jni_InitEnv(ExecEnv *ee);
PR_PUBLIC_API(void) jri_InitEnv(ExecEnv *ee);
PR_PUBLIC_API(void) jni_FreeEnv(ExecEnv *ee);
PR_PUBLIC_API(void) jri_FreeCopies(ExecEnv *ee);
PR_PUBLIC_API(void) jni_RegisterRoots(void);

/* Whether an exception is pending in the environment (the library's). */
PR_PUBLIC_API(bool16) exceptionOccurred(ExecEnv *ee);

/* The system layer and the VM's named locks. */
int32 sysMonitorEnter(sys_mon_t *monitor);
int32 sysMonitorExit(sys_mon_t *monitor);
void sysExit(int32 code);
extern sys_mon_t *nameTypeHashLock; /* "Name and type hash table lock" */
extern sys_mon_t *binClassLock;     /* "BinClass lock" */

/* The host's signing hooks and preference query, as the VM calls them. */
uint32 CallCalcSignatureHook(const uint8 *bytes, uint32 length);
int32 CallVerifySignatureHook(void *zig, const char *memberName, uint32 digest);
bool16 JavaRuntimeGetBoolPref(const char *name);
/* The zig of the archive java/lang/Object was loaded from (the
 * loaded-class table keeps it), and a zig released through the host
 * (nothing without a hook). */
PR_PUBLIC_API(void *) GetSystemZig(void);
PR_PUBLIC_API(void) SetSystemZig(void *zig);
PR_PUBLIC_API(void) CallDestroyZigHook(void *zig);

/* Gives the collector's finalizer thread its Java thread object (the
 * library's, thread/jvgc.h; called once by the thread system's start). */
PR_PUBLIC_API(void) StartFinalizerThread(void);

/* The bytecode verifier's pass over the methods (the library's,
 * jvverify.h). */
PR_PUBLIC_API(bool16) VerifyClassCodes(ClassHandle *cb);

/* The hook slots of an outside just-in-time compiler (started by the
 * compiler interface, thread/jvcompiler.h): the parser, the allocator,
 * linking and exceptions call them, and every slot stays null until a
 * compiler fills it. */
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
  /* Every class before it is verified. */
  void (*classLoaded)(ClassHandle *cb);
  /* Runs a method marked compiled: true when no exception is pending. */
  bool16 (*invokeCompiled)(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee);
  /* Whether the method's compiled code holds pc. */
  bool16 (*pcInCompiledCode)(uint8 *pc, MethodBlock *mb);
  /* The pc of a compiled frame, and the frame before it. */
  uint8 *(*compiledFramePC)(JavaFrame *frame, MethodBlock *mb);
  JavaFrame *(*compiledFramePrev)(JavaFrame *frame, JavaFrame *scratch);
  void (*frameAnnotation)(void *a, void *b);
  /* The java/lang/Compiler operations. */
  bool16 (*compileClass)(ClassHandle *cb);
  bool16 (*compileClasses)(JHandle *names);
  JHandle *(*command)(JHandle *argument);
  void (*enable)(void);
  void (*disable)(void);
  /* Reserved for the compiler's own use; the VM never calls it. */
  void (*reserved)(void *a, void *b, void *c);
} CompilerHookSlots;

PR_PUBLIC_DATA(CompilerHookSlots) compilerHooks;

PR_END_EXTERN_C

#endif
