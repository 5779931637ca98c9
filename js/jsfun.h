/*
 * jsfun.h: functions, closures, and the Call and Arguments objects.
 *
 * A function object is an object of class "Function" whose private data is
 * a JSFunction; clones share the record and each counts in its reference
 * count.  The collector marks the name atom and the script's atoms through
 * it.  Arguments and Call objects are made on first use, at most one of
 * each per frame; while the frame runs they read and write it (their
 * private data), and when it returns they keep copies of the values as
 * their own properties.  Reflected properties use small negative tiny ids;
 * once a script assigns one, the frame's override bit for it keeps the
 * assigned value.
 */
#ifndef ECMAVM16_JSFUN_H
#define ECMAVM16_JSFUN_H

#include "jscntxt.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsprvtd.h"

struct JSFunction {
    int32 nrefs;        /* function objects whose private data this is */
    JSObject *object;   /* the first function object linked to it */
    JSNative call;      /* native implementation, or null when scripted */
    uint8 nargs;        /* declared parameters */
    uint8 flags;        /* only JSFUN_BOUND_METHOD and JSFUN_GLOBAL_PARENT */
    uint16 extra;       /* extra argument slots a native wants */
    uint16 nvars;       /* local variables */
    uint16 spare;
    JSAtom *atom;       /* name, or null ("anonymous") */
    JSScript *script;   /* compiled body, or null */
};

/* Function flags: `this` is always the function object's parent; a call
 * without `this` gets the global object rather than the parent. */
#define JSFUN_BOUND_METHOD 0x40
#define JSFUN_GLOBAL_PARENT 0x80
#define JSFUN_FLAGS_MASK 0xC0

/* Tiny ids of the reflected properties; override bit -id - 1. */
#define FUN_ARGUMENTS (-1)
#define FUN_LENGTH (-2)
#define FUN_CALLEE (-3)
#define FUN_CALLER (-4)
#define FUN_ARITY (-5)
#define FUN_NAME (-6)
#define FUN_CALL (-7)
#define FUN_OVERRIDE_BIT(tinyid) (1 << (-(tinyid) - 1))

JS_FRIEND_DATA(JSClass) js_FunctionClass;
JS_FRIEND_DATA(JSClass) js_ArgumentsClass;
JS_FRIEND_DATA(JSClass) js_CallClass;
JS_FRIEND_DATA(JSClass) js_ClosureClass;

JS_FRIEND_API(JSFunction *) js_NewFunction(JSContext *cx, JSObject *funobj, JSNative native,
                                           uintn nargs, uintn flags, JSObject *parent,
                                           JSAtom *atom);
JS_FRIEND_API(JSBool) js_AttachFunctionObject(JSContext *cx, JSFunction *fun, JSObject *obj);
JS_FRIEND_API(JSFunction *) js_DefineFunctionProperty(JSContext *cx, JSObject *obj,
                                                      JSAtom *atom, JSNative native,
                                                      uint8 nargs, uintn flags);
JS_FRIEND_API(JSFunction *) js_ConvertToFunction(JSContext *cx, jsval *vp,
                                                 JSBool constructing);
JS_FRIEND_API(void) js_ReportNotAFunction(JSContext *cx, jsval *vp, JSBool constructing) JS_COLD;

JS_FRIEND_API(JSObject *) js_FrameArgumentsObject(JSContext *cx, JSStackFrame *fp);
JS_FRIEND_API(JSBool) js_ReleaseArgumentsObject(JSContext *cx, JSStackFrame *fp);
JS_FRIEND_API(JSObject *) js_FrameCallObject(JSContext *cx, JSStackFrame *fp, JSObject *parent,
                                             JSObject *withobj);
JS_FRIEND_API(JSBool) js_ReleaseCallObject(JSContext *cx, JSStackFrame *fp);
/* Marks what a released Call object's record of its frame's arguments
 * holds, while its Arguments object is still to be made. */
void js_MarkKeptArguments(JSRuntime *rt, JSObject *callobj);
/* Whether a Call object's frame is gone: released, or only a record of
 * its arguments left. */
static inline __attribute__((always_inline)) JSBool js_CallObjectReleased(JSObject *callobj)
{
    JSStackFrame *fp = (JSStackFrame *)OBJ_GET_PRIVATE(callobj);
    return !fp || (fp->callObjectState & FRAME_CALL_DETACHED);
}
/* The accessors of a variable resolved onto a Call object: they reach the
 * variable of the object's frame (its private data), and once the frame
 * returned they do nothing, as the stub accessors do. */
JS_FRIEND_API(JSBool) js_CallGetVariable(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_CallSetVariable(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
/* fp's scope chain as code handed it must see it: when the frame (or the
 * frame a native's frame copied its chain from) is a closure's call whose
 * Call object is still unmade, that Call object is made first.  Null on a
 * reported failure.  Every path that hands out or keeps a frame's chain
 * reads it through this. */
JS_FRIEND_API(JSObject *) js_FrameScopeChain(JSContext *cx, JSStackFrame *fp);
/* Whether the resolve hook of fp's Call object would define id (one of the
 * function's parameters or variables), for a frame whose Call object is
 * unmade. */
JS_FRIEND_API(JSBool) js_CallObjectWouldResolve(JSContext *cx, JSStackFrame *fp, jsid id,
                                                JSBool *resolvesp);

/* Whether funobj's prototypes are the chain the runtime remembers as
 * holding no script's parameters or variables (rt->slotlessProtos): what
 * made its objects qualify never changes, so only the links are checked. */
static inline JSBool js_SlotlessProtosKnown(JSRuntime *rt, JSObject *funobj)
{
    JSObject *first = OBJ_GET_PROTO(funobj);
    return first && first == rt->slotlessProtos[0] &&
           OBJ_GET_PROTO(first) == rt->slotlessProtos[1] &&
           (!rt->slotlessProtos[1] || !OBJ_GET_PROTO(rt->slotlessProtos[1]));
}

/* js_CallObjectWouldResolve's remembered answer, inline: true when fp's
 * unmade Call object surely would not resolve id (the runtime remembers
 * the name as none of the compiled function's, and the prototypes of its
 * object hold none either); false means ask js_CallObjectWouldResolve. */
static inline JSBool js_CallNameKnownUnresolved(JSRuntime *rt, JSStackFrame *fp, jsid id)
{
    JSFunction *fun = fp->fun;
    if (!fun || !JSID_IS_ATOM(id) || !fun->object || !fp->argv ||
        fp->argv[-2] != OBJECT_TO_JSVAL(fun->object))
        return JS_FALSE;
    JSSlotlessName *known = &rt->slotlessNames[JS_SLOTLESS_NAME_INDEX(fun, id)];
    return known->fun == fun && known->atom == JSID_TO_ATOM(id) &&
           js_SlotlessProtosKnown(rt, fun->object);
}
/* The live Call objects on chain (obj and its parents) may be held from now
 * on by code other than their frames: each keeps its frame's values when
 * the frame returns.  Every path that hands out a frame's Call object or a
 * scope chain holding it calls this. */
JS_FRIEND_API(void) js_ExposeCallObjects(JSContext *cx, JSObject *chain);
/* The same for obj alone (a scope-chain search hands out only the object
 * it found). */
JS_FRIEND_API(void) js_ExposeCallObject(JSContext *cx, JSObject *obj);

JS_FRIEND_API(JSObject *) js_InitFunctionClass(JSContext *cx, JSObject *obj);
/* Arguments (whose prototype inherits from argsProto, the Array class's
 * prototype), Call and Closure. */
JS_FRIEND_API(JSBool) js_InitCallClasses(JSContext *cx, JSObject *obj, JSObject *argsProto);

JS_FRIEND_API(JSBool) js_StringIsIdentifier(JSString *str);

#endif
