// jsjpriv.h: the bridge's state, records and the calls its modules share.
//
// One bridge serves the process.  It starts once, on the first operation
// that needs Java (jsj_EnsureJava): the state word goes 0 (not started) ->
// 1 (starting, under its cached monitor) -> 2 (started); a start whose
// environment could not be had goes back to 0 and wakes the waiters, so a
// later call tries again.  Started, the bridge holds the pinned classes
// (each sticky; a class missing from the class path leaves its slot and
// the later ones null, and every operation that needs one reports the
// missing class instead of using it), the "internal" field of JSObject and
// the two reflection tables with their named monitors:
//   javaReflections: Java value -> its script object (kind 2: the class's
//     name address; else the handle); the collector's root finder keeps
//     the Java values alive while their entries exist, and the script
//     objects' finalizers remove the entries;
//   jsReflections: script object -> its JSObject wrapper, or
//     kMakingWrapper while one thread constructs it; each completed entry
//     roots its key in the script runtime.
// Java code run for a script runs above a marker frame (jsj_SafeCall).
// Calls marked PR_PUBLIC_API are exported for the bridge's tests only.
#ifndef JSJPRIV_H
#define JSJPRIV_H

#include <cstdarg>

#include <ecmavm16/jsfriend.h>
#include <ecmavm16/jsjava.h>

#include "basert16/prhash.h"
#include "basert16/prmon.h"
#include "javabridge/jsjvm.h"

// The pinned classes, in the order the start finds them.
#define JSJ_PINNED_CLASSES(X)                         \
  X(kJavaLangObject, "java/lang/Object")              \
  X(kJSObject, "corvane/javascript/JSObject")         \
  X(kJSException, "corvane/javascript/JSException")   \
  X(kJavaLangString, "java/lang/String")              \
  X(kJavaLangBoolean, "java/lang/Boolean")            \
  X(kJavaLangDouble, "java/lang/Double")              \
  X(kJavaLangThrowable, "java/lang/Throwable")

enum JSJPinned {
#define JSJ_PINNED_ENUM(id, name) id,
  JSJ_PINNED_CLASSES(JSJ_PINNED_ENUM)
#undef JSJ_PINNED_ENUM
      kPinnedCount
};

enum JSJState : uint16 { kNotStarted = 0, kStarting = 1, kStarted = 2 };

// The value of a jsReflections entry while its wrapper is being made.
inline void *const kMakingWrapper = reinterpret_cast<void *>(1);

struct JSJBridge {
  JSJCallbacks *callbacks;  // the shell's table, kept from JSJ_Init
  uint16 state;             // JSJState; its address keys the cached monitor guarding it
  JSRuntime *runtime;       // the first runtime JSJ_InitContext saw: its roots hold wrapped objects
  ClassHandle *pinned[kPinnedCount];
  int16 missing;            // the first pinned class not found, or -1
  // The context whose operation started the bridge and was told of the
  // missing class then: that operation's own check does not tell it
  // twice.  Cleared when the next operation begins.
  JSContext *toldMissing;
  JRIFieldID internalField; // JSObject's "internal", -1 until found
  PRHashTable *javaReflections;
  PRHashTable *jsReflections;
  PRMonitor *javaReflectionsLock; // "javaReflections"
  PRMonitor *jsReflectionsLock;   // "jsReflections"
};
PR_PUBLIC_DATA(JSJBridge) jsj;

// Start-up (jsjinit.cpp).

// The calling thread's environment for cx, the bridge started first; null
// after reporting why.
PR_PUBLIC_API(JRIEnv *) jsj_EnsureJava(JSContext *cx);
// A pinned class; null after reporting the class that is missing.
ClassHandle *jsj_PinnedClass(JSContext *cx, JSJPinned which);
// Callback 5: the shell's class loader of the code base, or null.
HObject *jsj_HostClassLoader(JSContext *cx, const char *codebase);

// Script origin and calls into Java (jsjorigin.cpp).

// What Java code run for a script needs: the loader of its code base, the
// origin class defined there and its callJava method.  Reached only
// through scripts of one context; the count is not locked.
struct JSJScriptOrigin {
  uint16 refCount;     // holders: a script's bridge slot, marker frames, callers
  jglobal loader;      // the code base's class loader
  jglobal originClass; // corvane/javascript/JavaScript in that loader
  MethodBlock *method; // its callJava(I)V
};

// The origin of the script running on cx, with one reference for the
// caller; null after reporting why.
PR_PUBLIC_API(JSJScriptOrigin *) jsj_GetScriptOrigin(JSContext *cx);
PR_PUBLIC_API(void) jsj_ReleaseScriptOrigin(JSContext *cx, JSJScriptOrigin *origin);
// The marker frame of the running script's origin on env's stack: false
// after reporting why.
bool jsj_PushScriptFrame(JSContext *cx, JRIEnv *env, JSJScriptOrigin **origin);
void jsj_PopScriptFrame(JSContext *cx, JRIEnv *env, JSJScriptOrigin *origin);

// The record of one safe call: its first field receives the environment.
struct JSJCallRecord {
  JRIEnv *env;
};
typedef void (*JSJCallBody)(JSJCallRecord *record);
// Runs body(record) for a script (inside a marker frame when withFrame):
// false when Java could not be reached or a Java exception escaped (its
// report made).
PR_PUBLIC_API(bool) jsj_SafeCall(JSContext *cx, JSJCallBody body, JSJCallRecord *record,
                                 bool withFrame);
// A method by name inside a marker frame; the result's 32-bit word(s) at
// result (size 8: both, the first word first).
PR_PUBLIC_API(bool) jsj_CallJavaMethodByName(JSContext *cx, void *result, int16 size,
                                             void *target, const char *name,
                                             const char *signature, bool isStatic, ...);
// A new object inside a marker frame, by class name or class and the
// constructor's signature without its return type: null after reporting.
// ByName checks the class's access from the calling frame; OfClass does
// not.
PR_PUBLIC_API(HObject *) jsj_NewJavaObjectByName(JSContext *cx, const char *className,
                                                 ClassHandle *cls, const char *signature, ...);
PR_PUBLIC_API(HObject *) jsj_NewJavaObjectOfClass(JSContext *cx, const char *className,
                                                  ClassHandle *cls, const char *signature, ...);

// Errors across the boundary (jsjerror.cpp).

// A script error kept for Java: the message and a copy of its report.
struct JSJSavedError {
  char *message;
  JSErrorReport report; // file name and line text copied, the token inside the copy
  JSJSavedError *next;  // the next older one (the list is newest first)
};
// After every safe call: true when no Java exception was pending; else the
// exception's report made, the pending state cleared, false.  The
// context's saved errors are gone either way.
PR_PUBLIC_API(bool) jsj_CheckJavaException(JSContext *cx, JRIEnv *env);
// Frees the context's saved errors (a context going).
void jsj_FreeSavedErrors(JSContext *cx);

// Reflections (jsjreflect.cpp).

enum JSJKind : int16 { kObject = 1, kClass = 2, kArray = 3 };

// The private data of every object of the classes Java and JavaArray.
struct JSJavaRecord {
  int16 kind;            // JSJKind
  JHandle *handle;       // the object or array; the class for kClass
  ClassHandle *cls;      // its class; the class itself; the element class (null for primitives)
  const char *signature; // kArray: the one-letter element signature; else null
};

PR_PUBLIC_API(JSObject *) jsj_ReflectClass(JSContext *cx, ClassHandle *cls);
// The one script object of the value the fields describe, made on first
// request (into `reuse`, when that is an unused object of the right
// class); null after reporting, or when the tables are gone.
JSObject *jsj_ReflectJava(JSContext *cx, const JSJavaRecord &fields, JSObject *reuse);
// The element signature and element class of an array: false for an
// unknown element type.
bool jsj_ArrayElementSignature(HArray *array, const char **signature, ClassHandle **cls);
// Makes the tables and registers the root finder: false when memory ran
// out.
bool jsj_InitReflections(JSRuntime *rt);
// Forgets both tables (JSJ_Finish); env null: javaReflections only.
void jsj_FinishReflections(JRIEnv *env);
// A finalised script object's entry goes (JavaObject_finalize).
void jsj_ForgetJavaReflection(const JSJavaRecord *record);

// Classes of reflected values in scripts (jsjclasses.cpp).

PR_PUBLIC_DATA(JSClass) jsj_JavaObjectClass; // "Java": kinds 1 and 2
PR_PUBLIC_DATA(JSClass) jsj_JavaArrayClass;  // "JavaArray": kind 3
PR_PUBLIC_DATA(JSClass) jsj_JavaPackageClass; // "JavaPackage": its path (null for "Packages") as private data
// Defines the package objects, getClass and the two classes on a global.
bool jsj_InitClasses(JSContext *cx, JSObject *global);

// Conversions (jsjconvert.cpp).

// Whether values of `from` may be assigned to `to` (an exception raised by
// the test is cleared and counts as no).
bool jsj_IsAssignable(JRIEnv *env, ClassHandle *from, ClassHandle *to);
// The class of an object handle (java/lang/Object for arrays).
PR_PUBLIC_API(ClassHandle *) jsj_ClassOf(JHandle *handle);

#endif
