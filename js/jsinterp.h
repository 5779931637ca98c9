/*
 * jsinterp.h: stack frames, calls and the interpreter.
 *
 * Frames are built on the machine stack by the routine that starts code
 * (js_Invoke, js_Execute, js_CallFunctionValue) and linked by `down` from
 * the context's frame field (the innermost).  Their values (arguments,
 * variables and the operand stack) live on the context's "stack" arena
 * pool, reserved and released last in, first out; the collector marks that
 * pool up to the innermost frame's sp, so every value in use sits below
 * it.  A call's block is [callee, this, arguments...] ending at the caller's
 * sp; js_Invoke replaces it by one result slot.
 */
#ifndef ECMAVM16_JSINTERP_H
#define ECMAVM16_JSINTERP_H

#include "jsprvtd.h"

struct JSStackFrame {
    JSObject *callObject;   /* the frame's Call object, null until made */
    JSObject *argsObject;   /* the frame's Arguments object, null until made */
    JSScript *script;       /* the script being run; null for a native call */
    JSFunction *fun;        /* the function being run, or null (global code) */
    JSObject *thisp;        /* the `this` object */
    uint16 argc;            /* actual arguments */
    jsval *argv;            /* arguments; argv[-2] callee, argv[-1] this */
    jsval rval;             /* return value */
    uint16 nvars;           /* local variables */
    jsval *vars;
    JSStackFrame *down;     /* the calling frame, or null */
    void *annotation;       /* the host's annotation, null when none */
    JSObject *scopeChain;   /* first object of the scope chain */
    jsbytecode *pc;         /* instruction being executed, null before the first */
    jsval *sp;              /* first free operand slot */
    int16 sharpDepth;       /* nesting of object and array initialisers */
    JSObject *sharpArray;   /* array of sharp variables, or null */
    uint8 constructing;     /* 1 when the function was called by `new` */
    uint8 overrideBits;     /* reflected properties assigned by the script */
    uint8 debuggerEval;     /* 1 for a frame made by a debugger evaluation */
    uint8 callObjectState;  /* FRAME_CALL_* bits below; 0 at creation */
    JSObject *callProto;    /* with FRAME_CALL_UNMADE: the prototype the Call
                               object gets, found when the call began, as
                               making it then would have found it */
};

/* callObjectState bits.  HIDDEN: the Call object was made for a closure's
 * call and nothing but this frame has been handed it; its release then
 * needs no copies, since no one can look at it afterwards.  UNMADE: a
 * closure's call whose Call object is not made yet, because nothing has
 * asked for it: the frame's scope chain is the Call object's parent (the
 * closure's), callProto its prototype; js_FrameScopeChain makes it, and a
 * name search made in the frame skips it while it would lack the name.
 * INHERITED: a native's frame whose scope chain was copied from a calling
 * frame with an unmade Call object (or with a chain inherited so): its
 * chain is that frame's once made.  DETACHED: no frame at all, but the
 * record a released Call object keeps of its frame's arguments (jsfun.cpp)
 * until something reads them. */
#define FRAME_CALL_HIDDEN 1
#define FRAME_CALL_UNMADE 2
#define FRAME_CHAIN_INHERITED 4
#define FRAME_CALL_DETACHED 8

/* Nested interpreter activations allowed on one context. */
#define JS_MAX_INTERP_LEVEL 30

/* Reports "stack overflow in %s" for the running function (or "script"). */
JS_FRIEND_API(void) js_ReportStackOverflow(JSContext *cx) JS_COLD;

/* Slots on the stack pool; the mark (when asked for) releases them. */
JS_FRIEND_API(jsval *) js_AllocStack(JSContext *cx, uintn nslots, void **markp);
JS_FRIEND_API(void) js_FreeStack(JSContext *cx, void *mark);

/* Calls what the argc + 2 values ending at the current frame's sp hold
 * (callee, this, arguments); leaves one result slot in their place. */
JS_FRIEND_API(JSBool) js_Invoke(JSContext *cx, uintn argc, JSBool constructing);

/* What a callee value calls, as a call finds it. */
typedef struct JSInvokeTarget {
    JSObject *funobj;   /* the function object (a closure's own object) */
    JSObject *parent;   /* its parent: the scope of a script, null for none */
    JSObject *thisp;    /* the this object the caller pushed, or the bound one */
    JSFunction *fun;    /* null for a callable object that is no function */
    JSNative native;    /* null for a script or an empty function */
    JSScript *script;
    uintn nargs;        /* declared arguments (with the extra ones) */
    uintn nvars;        /* local variables */
} JSInvokeTarget;

/*
 * A call that a native makes again and again with the same function value,
 * this object and argument count (a sort's comparison, the function of a
 * replace): what the value calls is found once, and the block of callee,
 * this and arguments stays reserved on the stack, below the native frame's
 * sp so that the collector marks it, from the first js_RepeatedCallArguments
 * to js_EndRepeatedCall; each call costs what a call from script does.  The
 * native reserves nothing else on the stack between the two that outlives
 * one call.  A record zeroed and never begun may be ended.
 */
typedef struct JSRepeatedCall {
    jsval fval;
    JSObject *thisp;
    uintn argc;
    jsval *argv;             /* the block's arguments, set before each call */
    jsval *vp;               /* the block, null until the first call */
    jsval *oldsp;            /* the native frame's sp before the block */
    void *mark;              /* the stack before the block */
    JSBool found;            /* target holds what the value calls */
    JSInvokeTarget target;
} JSRepeatedCall;

void js_BeginRepeatedCall(JSRepeatedCall *call, JSObject *thisp, jsval fval, uintn argc);
/* Reserves the block at the first call (its values void); null after a
 * report. */
jsval *js_ReserveRepeatedCall(JSContext *cx, JSRepeatedCall *call);
/* The block's arguments for the next call (void at first); null after a
 * report.  Inline, since every call but the first only reads them. */
static inline jsval *js_RepeatedCallArguments(JSContext *cx, JSRepeatedCall *call)
{
    return call->vp ? call->argv : js_ReserveRepeatedCall(cx, call);
}
/* Calls the function with the arguments js_RepeatedCallArguments gave,
 * the result in *rval; false after a report. */
JSBool js_RepeatCall(JSContext *cx, JSRepeatedCall *call, jsval *rval);
void js_EndRepeatedCall(JSContext *cx, JSRepeatedCall *call);
/* Calls fval with obj as this from C. */
JS_FRIEND_API(JSBool) js_CallFunctionValue(JSContext *cx, JSObject *obj, jsval fval,
                                           uintn argc, jsval *argv, jsval *rval);
/* Runs a script on a scope chain in a new frame; with a calling frame
 * `down` the new frame shares its this, arguments and variables. */
JS_FRIEND_API(JSBool) js_Execute(JSContext *cx, JSObject *chain, JSScript *script,
                                 JSFunction *fun, JSStackFrame *down, uint8 debuggerEval,
                                 jsval *result);

/* Accessors of a function object's argument and variable properties: the
 * id is the index; they reach the innermost scripted frame of the function
 * and change nothing otherwise.  All answer true. */
JS_FRIEND_API(JSBool) js_GetArgumentProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_SetArgumentProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_GetVariableProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_SetVariableProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);

/* Runs the current frame's script; *result is the last popv value. */
JS_FRIEND_API(JSBool) js_Interpret(JSContext *cx, jsval *result);
/* Points rt's interpreters at the dispatch table that matches its interrupt
 * handler: called whenever the handler is set or cleared. */
void js_InterpDispatchChanged(JSRuntime *rt);
/* Pop the current frame's top value as an ECMA 32-bit integer. */
JS_FRIEND_API(JSBool) js_PopInt32(JSContext *cx, int32 *ip);
JS_FRIEND_API(JSBool) js_PopUint32(JSContext *cx, uint32 *ip);

#endif
