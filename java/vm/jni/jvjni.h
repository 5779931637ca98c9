/*
 * jni/jvjni.h: what the JNI operations share: finding the ExecEnv of a
 * JNIEnv, turning references into handles and back, decoding class
 * arguments, the JNI panic with its messages, and the native stack mark
 * of the wrapper table.
 *
 * DeRef refuses a reference that names no entry in use (beyond the
 * table's top, or a free entry): that is the panic "JNI received an
 * invalid reference" and a null handle.  Every object an operation hands
 * out becomes a new local reference; when the table cannot grow, the
 * reference is null with OutOfMemoryError pending.
 */
#ifndef JNI_JVJNI_H
#define JNI_JVJNI_H

#include "jni/jvjnienv.h"
#include "beanvm16/jvtypes.h"

/* Every JNI panic: its name and the text it prints. */
#define JNI_PANICS(X)                                                                            \
  X(NullClass, "JNI received a null class")                                                      \
  X(NotAClass, "JNI received a class argument that is not a class")                              \
  X(InvalidReference, "JNI received an invalid reference")                                       \
  X(BadSignature, "JNI encountered an invalid method signature")                                 \
  X(WrongStaticClass, "native code passed a wrong class to a static method")                     \
  X(NullReceiver, "native code passed a null object to a non-static method")                     \
  X(WrongMethodID, "native code used a wrong method ID to invoke a Java method")                 \
  X(PrivateOutside, "private method or <init> called from outside of the object")                \
  X(NotAConstructor, "a non-constructor passed to NewObject")                                     \
  X(NotThrowable, "native code tries to throw an object that is not an instance of java/lang/Throwable") \
  X(GlobalGotLocal, "DeleteGlobalRef received a local ref")                                      \
  X(LocalGotGlobal, "DeleteLocalRef received a global ref")                                      \
  X(NullString, "JNI received a null string")                                                    \
  X(NotAString, "JNI string operation received a non string")                                    \
  X(NullArray, "JNI received a null array")                                                      \
  X(NotAnArray, "JNI array operation received a non array")                                      \
  X(ElementMismatch, "JNI array element type mismatch")                                          \
  X(ScalarMismatch, "JNI scalar array element type mismatch")

namespace jni {

enum class PanicKind {
#define JNI_PANIC_NAME(name, text) name,
  JNI_PANICS(JNI_PANIC_NAME)
#undef JNI_PANIC_NAME
};
const char *PanicText(PanicKind kind);

/* The JNI panic: the message and the Java stack to the console's error
 * stream, then the VM's exit routine ends the calling thread.  Returns
 * only when that routine does; the caller then gives up. */
void Panic(JNIEnv *env, PanicKind kind);
void Panic(JNIEnv *env, const char *message);

inline ExecEnv *EnvOf(JNIEnv *env) { return jni_Env(env); }

/* The handle of a reference (null for 0; a panic and null for a reference
 * that names no entry in use). */
HObject *DeRef(JNIEnv *env, jobject ref);
/* A new local reference of the calling thread (0 for null; 0 with
 * OutOfMemoryError pending when the table cannot grow). */
jobject NewLocal(JNIEnv *env, HObject *handle);
/* DeRef of a class argument: a panic and null unless it is a class. */
ClassHandle *DecodeClass(JNIEnv *env, jclass ref);

/* Resolves a class before its members are looked up (nothing when it is
 * resolved already): false with the resolution's error pending. */
bool ResolveForLookup(ExecEnv *ee, ClassHandle *cb);
/* The method of that name and signature in the class (and its
 * superclasses when asked); null with NoSuchMethodError (or the
 * resolution's error) pending. */
MethodBlock *GetMethodBlock(ExecEnv *ee, ClassHandle *cb, const char *name, const char *sig, bool supers);

/* Whether the array's body is a piece directory (over 32,768 bytes):
 * such bodies are handed to native code as copies. */
bool IsPieced(const HArray *array);
/* A flat copy of `count` elements from element [start] on, in the
 * runtime's heap; null with OutOfMemoryError pending. */
void *CopyOfElements(ExecEnv *ee, HArray *array, int32 start, int32 count);

/* Marks the calling thread's native stack while it lives, unless an outer
 * mark lies higher up the stack already; puts the previous mark back. */
class NativeStackMark {
 public:
  NativeStackMark();
  ~NativeStackMark();
  NativeStackMark(const NativeStackMark &) = delete;
  NativeStackMark &operator=(const NativeStackMark &) = delete;

 private:
  void *previous_;
};

}  // namespace jni

#endif
