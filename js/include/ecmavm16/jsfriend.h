/*
 * jsfriend.h: the engine's friend interface, for the libraries built with
 * the engine (the script-Java bridge first): the calls beyond the embedding
 * interface they make, the hooks they install, the fields of the engine's
 * records they read and write, and the debugger interface.
 *
 * The records behind the opaque pointers (contexts, frames, scripts) stay
 * the engine's own: a friend reaches the fields it needs through the
 * accessors below, which check nothing, as the engine's own modules check
 * nothing of each other.  The engine's private headers include this one
 * rather than repeat it.
 */
#ifndef ECMAVM16_JSFRIEND_H
#define ECMAVM16_JSFRIEND_H

#include <ecmavm16/jsapi.h>

/* The internals a friend may call or read. */
#define JS_FRIEND_API(t) PR_PUBLIC_API(t)
#define JS_FRIEND_DATA(t) PR_PUBLIC_DATA(t)

typedef struct JSScopeProperty JSScopeProperty;
/* An opcode (the instruction set is the engine's own: jsopcode.tbl). */
enum JSOp : int;

/* Reporting. */

/* Hands an already formatted message and its report (or null) to the
 * context's error reporter, keeping a copy as the context's last message,
 * which the host may read until the next error; a null message does
 * nothing. */
JS_FRIEND_API(void) js_ReportErrorAgain(JSContext *cx, const char *message,
                                        JSErrorReport *report);

/* Compiling. */

/* JS_EvaluateUCScript for a text of any length: the embedding interface
 * takes 16-bit lengths, which a shell running script files cannot keep
 * to.  The text is compiled whole, run against obj and the script
 * destroyed; false once a failure has been reported. */
JS_FRIEND_API(JSBool) js_EvaluateLongUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                              size_t length, const char *filename,
                                              uintn lineno, jsval *rval);

/* Roots. */

/* Drops the root slot rp from the runtime's roots, for a caller with no
 * context at hand (the bridge, when Java lets go of a script object's
 * wrapper); a slot that is no root changes nothing. */
JS_FRIEND_API(void) js_RemoveRootRT(JSRuntime *rt, void *rp);

/* Interpreter hooks: one table for the library (not per runtime), which
 * the bridge installs; a null slot, like a null table, is skipped. */
typedef struct JSInterpreterHooks {
    void (*destroyContext)(JSContext *cx);  /* before a context's parts are freed */
    void (*destroyScript)(JSContext *cx, JSScript *script);  /* before a script's are */
    void (*callEnded)(JSContext *cx, JSStackFrame *fp);  /* a call whose frame has an
                                                            annotation ended, ok or not */
} JSInterpreterHooks;

/* Stores the table pointer; the table must outlive its use. */
JS_FRIEND_API(void) js_SetInterpreterHooks(JSInterpreterHooks *hooks);

/* Fields of the engine's records.  The debugger interface below serves
 * the rest: JS_FrameIterator the running frame and the frames that called
 * it, JS_GetFrameScript a frame's script (null for a native's frame),
 * JS_GetScriptFilename a script's file name. */

/* The head of the context's Java error list: a chain the bridge owns,
 * newest first, null on a new context; the engine never looks at it. */
JS_FRIEND_API(void **) js_GetJavaErrorList(JSContext *cx);
/* The annotation the host set on fp (JS_SetFrameAnnotation), whatever the
 * principals of its script; null when none. */
JS_FRIEND_API(void *) js_GetRawFrameAnnotation(JSStackFrame *fp);
/* The script's bridge slot: a pointer the bridge keeps with the script,
 * null until it stores one; the engine never looks at it. */
JS_FRIEND_API(void **) js_GetScriptBridgeSlot(JSScript *script);

/*
 * The debugger interface: traps, the interrupt hook, watch points, line
 * mapping, frames, script hooks, evaluation inside a frame and
 * descriptions of properties.  Handler answers: JSTRAP_ERROR stops with an
 * error, JSTRAP_RETURN returns from the script with the handler's value,
 * anything else runs the instruction.
 */

#define JSTRAP_ERROR 0
#define JSTRAP_CONTINUE 1
#define JSTRAP_RETURN 2

/* Debugger hooks kept in the runtime (installed by the debugger interface). */
typedef intn (*JSTrapHandler)(JSContext *cx, JSScript *script, jsbytecode *pc, jsval *rval,
                              void *closure);
typedef void (*JSNewScriptHook)(JSContext *cx, const char *filename, uintn lineno,
                                JSScript *script, JSFunction *fun, void *closure);
typedef void (*JSDestroyScriptHook)(JSContext *cx, JSScript *script, void *closure);

/* Called on every assignment of a watched property with its name, the old
 * value and the new one, which it may change; false vetoes (and fails) the
 * assignment. */
typedef JSBool (*JSWatchPointHandler)(JSContext *cx, JSObject *obj, jsval id, jsval old,
                                      jsval *newp, void *closure);

/* A property as a debugger shows it. */
typedef struct JSPropertyDesc {
    jsval id;               /* its first name, or undefined without one */
    jsval value;            /* the value in its slot */
    uint8 flags;            /* JSPD_ below */
    uint8 spare;
    uint16 slot;            /* an argument's or variable's index, else 0 */
    jsval alias;            /* its second name under JSPD_ALIAS, else undefined */
} JSPropertyDesc;

#define JSPD_ENUMERATE 0x01
#define JSPD_READONLY 0x02
#define JSPD_PERMANENT 0x04
#define JSPD_ALIAS 0x08
#define JSPD_ARGUMENT 0x10
#define JSPD_VARIABLE 0x20

typedef struct JSPropertyDescArray {
    uint32 length;
    JSPropertyDesc *array;  /* values rooted until JS_PutPropertyDescArray */
} JSPropertyDescArray;

/* Traps. */
JS_PUBLIC_API(JSBool) JS_SetTrap(JSContext *cx, JSScript *script, jsbytecode *pc,
                                 JSTrapHandler handler, void *closure);
/* The opcode under the trap at pc, or JSOP_LIMIT (113) without a trap. */
JS_PUBLIC_API(JSOp) JS_GetTrapOpcode(JSContext *cx, JSScript *script, jsbytecode *pc);
JS_PUBLIC_API(void) JS_ClearTrap(JSContext *cx, JSScript *script, jsbytecode *pc,
                                 JSTrapHandler *handlerp, void **closurep);
JS_PUBLIC_API(void) JS_ClearScriptTraps(JSContext *cx, JSScript *script);
JS_PUBLIC_API(void) JS_ClearAllTraps(JSContext *cx);
/* The interpreter's question at a trap: the handler's status; when the
 * instruction is to run, JSTRAP_CONTINUE with the covered opcode as an
 * integer in *rval. */
JS_PUBLIC_API(intn) JS_HandleTrap(JSContext *cx, JSScript *script, jsbytecode *pc, jsval *rval);

JS_PUBLIC_API(JSBool) JS_SetInterrupt(JSRuntime *rt, JSTrapHandler handler, void *closure);
JS_PUBLIC_API(JSBool) JS_ClearInterrupt(JSRuntime *rt, JSTrapHandler *handlerp,
                                        void **closurep);

/* Watch points; id is an integer or a string value, and two strings of
 * the same text name the same watch point.  A property that an object
 * inherits from a watched prototype is copied with the setter it had
 * before it was watched: the watch point serves the prototype alone. */
JS_PUBLIC_API(JSBool) JS_SetWatchPoint(JSContext *cx, JSObject *obj, jsval id,
                                       JSWatchPointHandler handler, void *closure);
JS_PUBLIC_API(void) JS_ClearWatchPoint(JSContext *cx, JSObject *obj, jsval id,
                                       JSWatchPointHandler *handlerp, void **closurep);
JS_PUBLIC_API(void) JS_ClearWatchPointsForObject(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(void) JS_ClearAllWatchPoints(JSContext *cx);

/* Lines and scripts. */
JS_PUBLIC_API(uintn) JS_PCToLineNumber(JSContext *cx, JSScript *script, jsbytecode *pc);
JS_PUBLIC_API(jsbytecode *) JS_LineNumberToPC(JSContext *cx, JSScript *script, uintn lineno);
JS_PUBLIC_API(uintn) JS_GetScriptLineExtent(JSContext *cx, JSScript *script);
JS_PUBLIC_API(JSScript *) JS_GetFunctionScript(JSContext *cx, JSFunction *fun);
JS_PUBLIC_API(JSPrincipals *) JS_GetScriptPrincipals(JSContext *cx, JSScript *script);
JS_PUBLIC_API(const char *) JS_GetScriptFilename(JSContext *cx, JSScript *script);
JS_PUBLIC_API(uintn) JS_GetScriptBaseLineNumber(JSContext *cx, JSScript *script);

/* Frames: with *iteratorp null the current frame, else its caller; the
 * answer is stored back. */
JS_PUBLIC_API(JSStackFrame *) JS_FrameIterator(JSContext *cx, JSStackFrame **iteratorp);
JS_PUBLIC_API(JSScript *) JS_GetFrameScript(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(jsbytecode *) JS_GetFramePC(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(JSFunction *) JS_GetFrameFunction(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(JSObject *) JS_GetFrameThis(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(JSObject *) JS_GetFrameObject(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(JSBool) JS_IsNativeFrame(JSContext *cx, JSStackFrame *fp);
/* Given only to a script whose principals grant global privileges. */
JS_PUBLIC_API(void *) JS_GetFrameAnnotation(JSContext *cx, JSStackFrame *fp);
JS_PUBLIC_API(void) JS_SetFrameAnnotation(JSContext *cx, JSStackFrame *fp, void *annotation);
JS_PUBLIC_API(void *) JS_GetFramePrincipalArray(JSContext *cx, JSStackFrame *fp);

/* Script hooks: after a script is made, and before one is destroyed. */
JS_PUBLIC_API(void) JS_SetNewScriptHookProc(JSRuntime *rt, JSNewScriptHook hook,
                                            void *callerdata);
JS_PUBLIC_API(void) JS_SetDestroyScriptHookProc(JSRuntime *rt, JSDestroyScriptHook hook,
                                                void *callerdata);

/* Compiles and runs source on the frame's scope chain, seeing its this,
 * arguments and variables. */
JS_PUBLIC_API(JSBool) JS_EvaluateInStackFrame(JSContext *cx, JSStackFrame *fp,
                                              const char *bytes, uint16 length,
                                              const char *filename, uintn lineno, jsval *rval);

/* Properties of an object's own map, in creation order. */
JS_PUBLIC_API(JSScopeProperty *) JS_PropertyIterator(JSContext *cx, JSObject *obj,
                                                     JSScopeProperty **iteratorp);
JS_PUBLIC_API(JSBool) JS_GetPropertyDesc(JSContext *cx, JSObject *obj, JSScopeProperty *sprop,
                                         JSPropertyDesc *pd);
JS_PUBLIC_API(JSBool) JS_GetPropertyDescArray(JSContext *cx, JSObject *obj,
                                              JSPropertyDescArray *pda);
JS_PUBLIC_API(void) JS_PutPropertyDescArray(JSContext *cx, JSPropertyDescArray *pda);

#endif
