/*
 * jsdbgapi.h: the debugger interface: traps, the interrupt hook, watch
 * points, line mapping, frames, script hooks, evaluation inside a frame
 * and descriptions of properties.
 *
 * A trap replaces one instruction of a script by the trap opcode and keeps
 * the opcode it covered; the interpreter asks JS_HandleTrap what to do when
 * it meets one.  Traps live on the runtime's list until cleared, until
 * their script is destroyed or until the runtime's last context goes.  The
 * interrupt hook is called before every instruction.  Handler answers:
 * JSTRAP_ERROR stops with an error, JSTRAP_RETURN returns from the script
 * with the handler's value, anything else runs the instruction.
 *
 * A watch point replaces the setter of one property of a native object by
 * the watch setter, which calls the handler before the saved setter; it
 * holds the property, so a watched property that is deleted comes back
 * with its watch point when it is assigned again.  Watch points live until
 * cleared, until their object is finalized or the last context goes.
 */
#ifndef ECMAVM16_JSDBGAPI_H
#define ECMAVM16_JSDBGAPI_H

#include "jsopcode.h"
#include "jsprvtd.h"

#define JSTRAP_ERROR 0
#define JSTRAP_CONTINUE 1
#define JSTRAP_RETURN 2

/* One trap (JS_malloc), on the runtime's trap list. */
typedef struct JSTrap {
    PRCList links;
    JSScript *script;
    jsbytecode *pc;
    uint16 op;              /* the opcode the trap covers */
    JSTrapHandler handler;
    jsval closure;          /* the handler's closure; a root "trap->closure" */
} JSTrap;

/* Called on every assignment of a watched property with its name, the old
 * value and the new one, which it may change; false vetoes (and fails) the
 * assignment. */
typedef JSBool (*JSWatchPointHandler)(JSContext *cx, JSObject *obj, jsval id, jsval old,
                                      jsval *newp, void *closure);

/* One watch point (JS_malloc), on the runtime's watch-point list.  It is no
 * root: the collector marks its id and closure while its object is marked,
 * and the object's finalization clears it. */
typedef struct JSWatchPoint {
    PRCList links;
    JSObject *object;
    jsval id;               /* as the caller gave it; lives with the object */
    JSScopeProperty *sprop; /* held while the watch point lives */
    JSPropertyOp setter;    /* the property's setter before it was watched */
    JSWatchPointHandler handler;
    jsval closure;          /* the handler's closure; lives with the object */
    int32 nrefs;            /* 1 for the list, plus one while the handler runs */
} JSWatchPoint;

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

/* The object layer's side of watch points.  js_WatchPointSetter is the
 * setter of every watched property; js_FindWatchPoint answers the property
 * record a watch point on (obj, id) holds, or null (a deleted watched
 * property comes back with it); js_UnwatchedSetter answers the setter
 * sprop had before it was watched, the one a copy of it on an inheriting
 * object takes, since the watch setter serves the watched object alone. */
JS_FRIEND_API(JSBool) js_WatchPointSetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSScopeProperty *) js_FindWatchPoint(JSRuntime *rt, JSObject *obj, jsid id);
JS_FRIEND_API(JSPropertyOp) js_UnwatchedSetter(JSRuntime *rt, JSScopeProperty *sprop);

/* The collector's side: once marking is done, the watch points of objects
 * left unmarked are cleared, in one walk, before those objects are
 * finalized. */
void js_SweepWatchPoints(JSContext *cx);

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
