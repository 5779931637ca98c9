/*
 * jsjava.h: the script-Java bridge, as the shell drives it and as the
 * shell's natives of corvane.javascript.JSObject call it.
 *
 * The shell hands the bridge its seven callbacks once (JSJ_Init), prepares
 * each global object (JSJ_InitContext) and shuts the bridge down
 * (JSJ_Finish).  Java is reached lazily: the first operation that needs it
 * asks callback 1 for the calling thread's Java environment (the shell
 * creates the VM then) and starts the bridge once, while other threads
 * asking meanwhile wait.  ECMAVM16 does not link the VM: the bridge finds
 * the VM's exports by name in the VM's library once that is loaded, so a
 * shell whose scripts never touch Java never loads it.
 *
 * Each Java value that reaches a script is one script object, and each
 * script object that reaches Java one corvane.javascript.JSObject wrapper;
 * the bridge's two tables keep the pairs and keep the other side alive
 * across both collectors.  Java code run for a script runs above a marker
 * frame of the origin class corvane/javascript/JavaScript, defined in the
 * class loader of the script's code base, whose one operand is the script
 * context.
 *
 * Failures are reported to the context's error reporter and the call
 * answers false or null; Java exceptions that escape a call made for a
 * script become script errors, and script errors of scripts run for Java
 * become corvane.javascript.JSException.  Java types appear here only as
 * opaque records of the VM (beanvm16/jvtypes.h, beanvm16/jri.h).
 */
#ifndef ECMAVM16_JSJAVA_H
#define ECMAVM16_JSJAVA_H

#include <ecmavm16/jsapi.h>

PR_BEGIN_EXTERN_C

struct JHandle;     /* a Java object, array or class handle */
struct MethodBlock; /* a Java method */
struct JRIEnvInterface;
typedef const struct JRIEnvInterface *JRIEnv; /* as beanvm16/jri.h has it */

/* The shell's table: seven callbacks, in this order. */
typedef struct JSJCallbacks {
    /* Non-zero when Java is enabled (JSJ_IsEnabled answers it). */
    JSBool (*isEnabled)(void);
    /* The calling thread's Java environment for the context, made when
     * need be (the first call creates the VM); null when Java cannot be
     * used. */
    JRIEnv *(*getJavaEnv)(JSContext *cx);
    /* The script context of a Java environment; `data` is the caller's. */
    JSContext *(*currentContext)(JRIEnv *env, void *data);
    /* Around scripts that Java code runs. */
    JSBool (*enterJS)(void);
    JSBool (*exitJS)(void);
    /* A class loader for the code base (an applet class loader, with
     * defineClass and setPrincipalAry), or null; an exception left pending
     * counts as a failure. */
    struct JHandle *(*getClassLoader)(JSContext *cx, const char *codebase);
    /* The script principals of the Java code calling into scripts; the
     * arguments are the caller's. */
    JSPrincipals *(*getPrincipalsFromJavaCaller)(intn which, void *data);
} JSJCallbacks;

/* Installs the bridge's interpreter hooks in the engine and, unless
 * `callbacks` is null (which keeps the table given before), the shell's
 * table, which must outlive the bridge.  Starts nothing: JS_TRUE. */
JS_PUBLIC_API(JSBool) JSJ_Init(JSJCallbacks *callbacks);
/* Defines on the global object the package objects "Packages", "java",
 * "basis" and "corvane", the function "getClass" and the classes Java and
 * JavaArray: JS_TRUE when both classes were made. */
JS_PUBLIC_API(JSBool) JSJ_InitContext(JSContext *cx, JSObject *global);
/* Forgets the reflection tables; the wrappers Java still holds name no
 * script object afterwards (their natives refuse them).  A later
 * operation finds no tables and fails. */
JS_PUBLIC_API(void) JSJ_Finish(void);

/* Callbacks 0, 2, 3, 4 and 6, answered as the shell answers them. */
JS_PUBLIC_API(JSBool) JSJ_IsEnabled(void);
JS_PUBLIC_API(JSContext *) JSJ_CurrentContext(JRIEnv *env, void *data);
JS_PUBLIC_API(JSBool) JSJ_EnterJS(void);
JS_PUBLIC_API(JSBool) JSJ_ExitJS(void);
JS_PUBLIC_API(JSPrincipals *) js_GetJSPrincipalsFromJavaCaller(intn which, void *data);

/* Whether the calling thread runs Java code (it has a Java environment
 * with a current frame). */
JS_PUBLIC_API(JSBool) JSJ_IsCalledFromJava(void);
/* The script context of the nearest marker frame among the Java frames of
 * env, when the nearest frame of a class with a class loader is one; else
 * null.  *cxp gets the answer, *loaderp that frame's class loader (both
 * null when none). */
JS_PUBLIC_API(JSContext *) JSJ_FindCurrentJSContext(JRIEnv *env, JSContext **cxp,
                                                    struct JHandle **loaderp);
/* Whether the method belongs to the origin class. */
JS_PUBLIC_API(JSBool) JSJ_IsSafeMethod(struct MethodBlock *method);

/* The one script object of a Java object or array: null for a null handle
 * or a failure (reported). */
JS_PUBLIC_API(JSObject *) js_ReflectJObjectToJSObject(JSContext *cx, struct JHandle *handle);
/* The one JSObject wrapper of a script object, made on first request;
 * null on a failure (reported). */
JS_PUBLIC_API(struct JHandle *) js_ReflectJSObjectToJObject(JSContext *cx, JSObject *obj);
/* The script object a JSObject wrapper names, when the bridge's table
 * pairs that script object with this very wrapper; null otherwise (a
 * wrapper the bridge forgot, or one whose field was forged), with nothing
 * reported. */
JS_PUBLIC_API(JSObject *) js_GetWrappedJSObject(JRIEnv *env, struct JHandle *wrapper);
/* Forgets the wrapper of the script object (Java finalised it), so that
 * the script object may be collected; `unused` is not read. */
JS_PUBLIC_API(void) js_RemoveReflection(void *unused, JSObject *obj);

/* The error reporter the shell installs while Java code runs a script:
 * keeps a copy of each report on the context (lost silently when memory
 * runs out). */
JS_PUBLIC_API(void) js_JavaErrorReporter(JSContext *cx, const char *message,
                                         JSErrorReport *report);
/* After such a script failed: throws the first kept report into Java as
 * corvane.javascript.JSException (the reports stay kept, so the script
 * that called into Java sees that error again when the exception comes
 * back); with none kept, clears the pending exception; with one pending
 * already, does nothing. */
JS_PUBLIC_API(void) js_JSErrorToJException(JSContext *cx, JRIEnv *env);

PR_END_EXTERN_C

#endif
