/*
 * jsinterp.cpp: stack slots, frames and calls (js_Invoke, js_Execute,
 * js_CallFunctionValue), the argument and variable accessors, and the
 * interpreter loop with its operators and its name, property, element,
 * call and scope opcodes.
 */
#include "jsinterp.h"

#include <math.h>
#include <string.h>

#include "jsatom.h"
#include "jsbool.h"
#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsiter.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsopcode.h"
#include "jspcache.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstdinit.h"
#include "jsstr.h"

/* Stack slots. */

void js_ReportStackOverflow(JSContext *cx)
{
    JSStackFrame *fp = cx->fp;
    JS_ReportError(cx, "stack overflow in %s",
                   fp && fp->fun ? JS_GetFunctionName(fp->fun) : "script");
}

/* js_AllocStack inline, for the interpreter's entry and the calls' slots.
 * The pool aligns to a jsval, so a block of slots that the current arena
 * holds is taken by moving its free pointer alone. */
static inline jsval *interp_alloc_stack(JSContext *cx, uintn nslots, void **markp)
{
    PRArena *a = cx->stackPool.current;
    prword size = (prword)nslots * sizeof(jsval);
    *markp = (void *)a->avail;
    if (a->limit - a->avail >= size) {
        jsval *sp = (jsval *)a->avail;
        a->avail += size;
        return sp;
    }
    jsval *sp = (jsval *)PR_ARENA_ALLOCATE(&cx->stackPool, size);
    if (!sp)
        js_ReportStackOverflow(cx);
    return sp;
}

/* js_FreeStack inline, for a mark taken from the free pointer (so aligned
 * as the pool aligns): within the current arena the free pointer moves back
 * to it alone. */
static inline void interp_free_stack(JSContext *cx, void *mark)
{
    PRArena *a = cx->stackPool.current;
    prword m = (prword)mark;
    if (m - (prword)a <= a->avail - (prword)a)
        a->avail = m;
    else
        PR_ArenaRelease(&cx->stackPool, (char *)mark);
}

jsval *js_AllocStack(JSContext *cx, uintn nslots, void **markp)
{
    void *mark;
    jsval *sp = interp_alloc_stack(cx, nslots, &mark);
    if (markp)
        *markp = mark;
    return sp;
}

void js_FreeStack(JSContext *cx, void *mark)
{
    PR_ARENA_RELEASE(&cx->stackPool, (char *)mark);
}

/* Reserves the n slots from sp, using the slack already reserved above sp
 * first: 1 when they continue there, 0 when the current arena cannot hold
 * them at sp, -1 on a reported failure. */
static int interp_extend_stack(JSContext *cx, jsval *sp, uintn n)
{
    PRArena *a = cx->stackPool.current;
    prword start = (prword)sp, end = (prword)(sp + n);
    if (start < a->base || start > a->avail || end > a->limit)
        return 0;
    if (end > a->avail && !js_AllocStack(cx, (uintn)((end - a->avail) / sizeof(jsval)), NULL))
        return -1;
    return 1;
}

static void interp_set_void(jsval *vp, uintn n)
{
    for (uintn i = 0; i < n; i++)
        vp[i] = JSVAL_VOID;
}

/* Calls.
 *
 * js_Invoke runs in three steps: finding what the callee value calls (a
 * native, a script, or nothing), building the callee's frame on the stack
 * the caller pushed (callee, this, arguments, then the missing arguments and
 * the local variables), and running it; the frame is released the same way
 * whichever step fails. */

static void invoke_take_function(JSInvokeTarget *t, JSFunction *fun)
{
    t->fun = fun;
    if (fun) {
        t->script = fun->script;
        t->nargs = fun->nargs + fun->extra;
        t->nvars = fun->nvars;
    }
}

/* The object of a call's this slot: a primitive string there is the this
 * of a String method the interpreter called on it without its String
 * object (js_StringPrimitiveMethod), for which the context's stand-in is
 * the object. */
static inline JSObject *invoke_this_object(JSContext *cx, jsval v)
{
    return JSVAL_IS_STRING(v) ? cx->stringThis : JSVAL_TO_OBJECT(v);
}

/* The rest of *t for fun, the private of the Function object t->funobj
 * (its parent in t->parent): a bound method runs with that parent as this,
 * and a function with flags runs under no parent. */
static inline void invoke_take_function_object(JSInvokeTarget *t, JSFunction *fun)
{
    invoke_take_function(t, fun);
    if (fun) {
        t->native = fun->call;
        if (fun->flags & JSFUN_BOUND_METHOD)
            t->thisp = t->parent;
        else if (fun->flags)
            t->parent = NULL;
    }
}

/* Fills *t for the callee vp[0] with this vp[1], as invoke_find_callee
 * would, for the two callees nearly every call has, without its general
 * steps: a Function object (of a script or a native), and a closure over a Function
 * object, as the general case takes it (its convert hook answers its
 * prototype, and the native object operations call the class's own call and
 * construct hooks).  False for anything else. */
static inline JSBool invoke_find_common(JSContext *cx, jsval *vp, JSBool constructing,
                                        JSInvokeTarget *t)
{
    if (JSVAL_IS_PRIMITIVE(vp[0]))
        return JS_FALSE;
    t->funobj = JSVAL_TO_OBJECT(vp[0]);
    t->parent = OBJ_GET_PARENT(t->funobj);
    t->thisp = invoke_this_object(cx, vp[1]);
    JSClass *clasp = OBJ_GET_CLASS(t->funobj);
    if (clasp == &js_FunctionClass) {
        JSFunction *fun = (JSFunction *)OBJ_GET_PRIVATE(t->funobj);
        if (!fun)
            return JS_FALSE;
        invoke_take_function_object(t, fun);
        return JS_TRUE;
    }
    if (clasp != &js_ClosureClass || t->funobj->map->ops != &js_ObjectOps)
        return JS_FALSE;
    JSObject *proto = OBJ_GET_PROTO(t->funobj);
    if (!proto || OBJ_GET_CLASS(proto) != &js_FunctionClass)
        return JS_FALSE;
    JSFunction *fun = (JSFunction *)OBJ_GET_PRIVATE(proto);
    if (!fun) {
        t->script = NULL;
        t->nargs = t->nvars = 0;
    }
    invoke_take_function(t, fun);
    t->native = constructing ? clasp->construct : clasp->call;
    return JS_TRUE;  /* no Function class record to apply */
}

/* Fills *t for the callee vp[0] with this vp[1], whatever it is; false
 * after reporting that it calls nothing (or after its convert hook
 * failed). */
static JSBool invoke_find_callee(JSContext *cx, jsval *vp, JSBool constructing,
                                 JSInvokeTarget *t)
{
    if (JSVAL_IS_PRIMITIVE(vp[0])) {
        js_ReportNotAFunction(cx, vp, constructing);
        return JS_FALSE;
    }
    t->fun = NULL;
    t->native = NULL;
    t->script = NULL;
    t->nargs = t->nvars = 0;
    t->funobj = JSVAL_TO_OBJECT(vp[0]);
    t->parent = OBJ_GET_PARENT(t->funobj);
    t->thisp = invoke_this_object(cx, vp[1]);
    JSClass *clasp = OBJ_GET_CLASS(t->funobj);

    if (clasp != &js_FunctionClass) {
        jsval fval = vp[0];
        if (!clasp->convert(cx, t->funobj, JSTYPE_FUNCTION, &fval))
            return JS_FALSE;
        JSObjectOps *ops = t->funobj->map->ops;
        JSBool isfun = !JSVAL_IS_PRIMITIVE(fval) &&
                       OBJ_GET_CLASS(JSVAL_TO_OBJECT(fval)) == &js_FunctionClass;
        if (isfun && clasp == &js_ClosureClass) {
            invoke_take_function(t, (JSFunction *)OBJ_GET_PRIVATE(JSVAL_TO_OBJECT(fval)));
            t->native = constructing ? ops->construct : ops->call;
            return JS_TRUE;
        }
        if (!isfun) {
            t->native = constructing ? ops->construct : ops->call;
            if (!t->native) {
                js_ReportNotAFunction(cx, vp, constructing);
                return JS_FALSE;
            }
            return JS_TRUE;
        }
        vp[0] = fval;
        t->funobj = JSVAL_TO_OBJECT(fval);
        t->parent = OBJ_GET_PARENT(t->funobj);
    }
    invoke_take_function_object(t, (JSFunction *)OBJ_GET_PRIVATE(t->funobj));
    return JS_TRUE;
}

/* invoke_find_callee, with the common callees found first. */
static inline JSBool invoke_find(JSContext *cx, jsval *vp, JSBool constructing, JSInvokeTarget *t)
{
    return invoke_find_common(cx, vp, constructing, t) ||
           invoke_find_callee(cx, vp, constructing, t);
}

/* The callee's frame over the caller's stack from vp (callee, this and argc
 * arguments), before its this object and its slots are set. */
static inline void invoke_init_frame(JSStackFrame *frame, JSStackFrame *fp, const JSInvokeTarget *t,
                                     jsval *vp, uintn argc, JSBool constructing)
{
    frame->callObject = frame->argsObject = NULL;
    frame->script = t->script;
    frame->fun = t->fun;
    frame->argc = (uint16)argc;
    frame->argv = vp + 2;
    frame->rval = constructing ? OBJECT_TO_JSVAL(t->thisp) : JSVAL_VOID;
    frame->nvars = (uint16)t->nvars;
    frame->vars = fp->sp;
    frame->down = fp;
    frame->annotation = NULL;
    frame->scopeChain = NULL;
    frame->pc = NULL;
    frame->sp = fp->sp;
    frame->sharpDepth = 0;
    frame->sharpArray = NULL;
    frame->constructing = (uint8)constructing;
    frame->overrideBits = 0;
    frame->debuggerEval = 0;
    frame->callObjectState = 0;
}

/* The frame's this object: the object's own answer where its operations
 * have one, else the pushed object, else the callee's parent or the global
 * object; false when the object's operation failed.  A function's Call
 * object is never a this: a callee found on one (a local function called by
 * name) or parented to one (a nested function expression) runs with the
 * global object, so no call can read another activation's variables
 * through `this`. */
static inline JSBool invoke_set_this(JSContext *cx, JSStackFrame *frame, const JSInvokeTarget *t)
{
    JSObject *thisp = t->thisp;
    if (thisp && thisp->map->ops->thisObject) {
        thisp = thisp->map->ops->thisObject(cx, thisp);
        if (!thisp)
            return JS_FALSE;
    } else if (!thisp) {
        thisp = t->parent ? t->parent : cx->globalObject;
    }
    if (thisp && OBJ_GET_CLASS(thisp) == &js_CallClass)
        thisp = cx->globalObject;
    frame->thisp = thisp;
    return JS_TRUE;
}

/* The missing arguments (moving callee, this and the arguments to a fresh
 * block when the current arena cannot hold them where they are), then the
 * local variables, all void; false after a reported failure. */
static inline JSBool invoke_push_slots(JSContext *cx, JSStackFrame *frame, const JSInvokeTarget *t,
                                       jsval *vp, uintn argc)
{
    jsval *sp = frame->sp;
    if (t->nargs > argc) {
        uintn n = t->nargs - argc;
        int extended = interp_extend_stack(cx, sp, n);
        if (extended < 0)
            return JS_FALSE;
        if (!extended) {
            jsval *block = js_AllocStack(cx, 2 + t->nargs, NULL);
            if (!block)
                return JS_FALSE;
            memcpy(block, vp, (2 + argc) * sizeof(jsval));
            frame->argv = block + 2;
            sp = frame->argv + argc;
        }
        interp_set_void(sp, n);
        sp += n;
        frame->vars = sp;
    }
    if (t->nvars) {
        int extended = interp_extend_stack(cx, sp, t->nvars);
        if (extended < 0)
            return JS_FALSE;
        if (!extended) {
            sp = js_AllocStack(cx, t->nvars, NULL);
            if (!sp)
                return JS_FALSE;
            frame->vars = sp;
        }
        interp_set_void(sp, t->nvars);
        sp += t->nvars;
    }
    frame->sp = sp;
    return JS_TRUE;
}

/* Runs the built frame, the current one: the native with the caller's scope
 * chain, or the script under its function object (with a Call object made
 * at once only for a function without a parent). */
static inline JSBool invoke_run(JSContext *cx, JSStackFrame *frame, JSStackFrame *fp,
                                const JSInvokeTarget *t)
{
    if (t->native) {
        frame->scopeChain = fp->scopeChain;
        if (fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED))
            frame->callObjectState = FRAME_CHAIN_INHERITED;
        return t->native(cx, frame->thisp, (uintn)frame->argc, frame->argv, &frame->rval);
    }
    if (!t->script)
        return JS_TRUE;
    frame->scopeChain = t->funobj;
    if (!t->parent && !js_FrameCallObject(cx, frame, cx->globalObject, NULL))
        return JS_FALSE;
    jsval result;
    return js_Interpret(cx, &result);
}

/* Ends the callee's frame: the debugger's end-of-call hook, the Call and
 * Arguments objects given their final values, the callee's stack freed;
 * false when releasing an object failed. */
static inline JSBool invoke_release_frame(JSContext *cx, JSStackFrame *frame, void *mark)
{
    JSBool ok = JS_TRUE;
    if (frame->annotation && js_InterpreterHooks && js_InterpreterHooks->callEnded)
        js_InterpreterHooks->callEnded(cx, frame);
    if (frame->callObject && !js_ReleaseCallObject(cx, frame))
        ok = JS_FALSE;
    if (frame->argsObject && !js_ReleaseArgumentsObject(cx, frame))
        ok = JS_FALSE;
    interp_free_stack(cx, mark);
    return ok;
}

/* Builds, runs and ends the frame of the call whose block (callee, this,
 * argc arguments) is at vp on fp's stack, for what target found; the
 * result in vp[0].  Inlined into both its callers, whose calls it is: a
 * call of its own would add its register saves and argument passing to
 * every call. */
static inline __attribute__((always_inline)) JSBool invoke_target(JSContext *cx, JSStackFrame *fp, const JSInvokeTarget *target,
                                   jsval *vp, uintn argc, JSBool constructing)
{
    JSStackFrame frame;
    invoke_init_frame(&frame, fp, target, vp, argc, constructing);
    if (!invoke_set_this(cx, &frame, target))
        return JS_FALSE;
    cx->fp = &frame;
    void *mark = PR_ARENA_MARK(&cx->stackPool);
    JSBool ok = invoke_push_slots(cx, &frame, target, vp, argc) &&
                invoke_run(cx, &frame, fp, target);
    if (!invoke_release_frame(cx, &frame, mark))
        ok = JS_FALSE;
    cx->fp = fp;
    vp[0] = frame.rval;
    return ok;
}

/* Whether invoke_native may run the call of what target found: a native
 * called, not constructing, that has every argument it declares and no
 * local variables, so its frame needs no slots pushed. */
static inline JSBool invoke_is_plain_native(const JSInvokeTarget *t, uintn argc,
                                            JSBool constructing)
{
    return t->native && !constructing && t->nargs <= argc && !t->nvars;
}

/* invoke_target for a call that invoke_is_plain_native admits: the same
 * frame, run and ended the same way, with the steps of scripts, of
 * construction and of the missing slots left out. */
static JSBool invoke_native(JSContext *cx, JSStackFrame *fp, const JSInvokeTarget *t, jsval *vp,
                            uintn argc)
{
    JSStackFrame frame;
    invoke_init_frame(&frame, fp, t, vp, argc, JS_FALSE);
    if (!invoke_set_this(cx, &frame, t))
        return JS_FALSE;
    frame.scopeChain = fp->scopeChain;
    if (fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED))
        frame.callObjectState = FRAME_CHAIN_INHERITED;
    cx->fp = &frame;
    void *mark = PR_ARENA_MARK(&cx->stackPool);
    JSBool ok = t->native(cx, frame.thisp, argc, vp + 2, &frame.rval);
    if (!invoke_release_frame(cx, &frame, mark))
        ok = JS_FALSE;
    cx->fp = fp;
    vp[0] = frame.rval;
    return ok;
}

JSBool js_Invoke(JSContext *cx, uintn argc, JSBool constructing)
{
    JSStackFrame *fp = cx->fp;
    jsval *vp = fp->sp - argc - 2;
    JSInvokeTarget target;
    JSBool ok = invoke_find(cx, vp, constructing, &target) &&
                (invoke_is_plain_native(&target, argc, constructing)
                     ? invoke_native(cx, fp, &target, vp, argc)
                     : invoke_target(cx, fp, &target, vp, argc, constructing));
    fp->sp = vp + 1;
    return ok;
}

void js_BeginRepeatedCall(JSRepeatedCall *call, JSObject *thisp, jsval fval, uintn argc)
{
    call->fval = fval;
    call->thisp = thisp;
    call->argc = argc;
    call->argv = call->vp = NULL;
    call->mark = NULL;
    call->found = JS_FALSE;
}

jsval *js_ReserveRepeatedCall(JSContext *cx, JSRepeatedCall *call)
{
    jsval *vp = js_AllocStack(cx, call->argc + 2, &call->mark);
    if (!vp)
        return NULL;
    interp_set_void(vp, call->argc + 2);
    call->vp = vp;
    call->argv = vp + 2;
    call->oldsp = cx->fp->sp;
    cx->fp->sp = call->argv + call->argc;
    return call->argv;
}

/* What the value calls is found as js_Invoke finds it, once for a function
 * or closure, whose objects the value itself keeps alive (a call may change
 * the callee slot, which each one sets again), at every call for another
 * object, whose convert hook may give a new one; false after a report. */
static JS_COLD JSBool repeat_find_target(JSContext *cx, JSRepeatedCall *call, jsval *vp)
{
    if (!invoke_find(cx, vp, JS_FALSE, &call->target))
        return JS_FALSE;
    JSClass *clasp = OBJ_GET_CLASS(JSVAL_TO_OBJECT(call->fval));
    call->found = clasp == &js_FunctionClass || clasp == &js_ClosureClass;
    return JS_TRUE;
}

JSBool js_RepeatCall(JSContext *cx, JSRepeatedCall *call, jsval *rval)
{
    JSStackFrame *fp = cx->fp;
    jsval *vp = call->vp;
    vp[0] = call->fval;
    vp[1] = OBJECT_TO_JSVAL(call->thisp);
    fp->sp = call->argv + call->argc;
    if (!call->found && !repeat_find_target(cx, call, vp)) {
        fp->sp = call->argv + call->argc;
        return JS_FALSE;
    }
    JSBool ok = invoke_target(cx, fp, &call->target, vp, call->argc, JS_FALSE);
    if (ok)
        *rval = vp[0];
    fp->sp = call->argv + call->argc;
    return ok;
}

void js_EndRepeatedCall(JSContext *cx, JSRepeatedCall *call)
{
    if (!call->vp)
        return;
    cx->fp->sp = call->oldsp;
    js_FreeStack(cx, call->mark);
    call->vp = NULL;
}

JSBool js_CallFunctionValue(JSContext *cx, JSObject *obj, jsval fval, uintn argc, jsval *argv,
                            jsval *rval)
{
    JSStackFrame blank;
    JSBool borrowed = cx->fp == NULL;
    if (borrowed) {
        memset(&blank, 0, sizeof blank);
        cx->fp = &blank;
    }
    JSStackFrame *fp = cx->fp;
    jsval *oldsp = fp->sp;
    void *mark;
    JSBool ok = JS_FALSE;
    jsval *sp = js_AllocStack(cx, argc + 2, &mark);
    if (sp) {
        sp[0] = fval;
        sp[1] = OBJECT_TO_JSVAL(obj);
        if (argc)
            memcpy(sp + 2, argv, argc * sizeof(jsval));
        fp->sp = sp + 2 + argc;
        ok = js_Invoke(cx, argc, JS_FALSE);
        if (ok)
            *rval = fp->sp[-1];
        js_FreeStack(cx, mark);
    }
    fp->sp = oldsp;
    if (borrowed)
        cx->fp = NULL;
    return ok;
}

JSBool js_Execute(JSContext *cx, JSObject *chain, JSScript *script, JSFunction *fun,
                  JSStackFrame *down, uint8 debuggerEval, jsval *result)
{
    JSStackFrame frame;
    memset(&frame, 0, sizeof frame);
    frame.script = script;
    frame.fun = fun;
    if (down) {
        frame.thisp = down->thisp;
        frame.argc = down->argc;
        frame.argv = down->argv;
        frame.nvars = down->nvars;
        frame.vars = down->vars;
        frame.annotation = down->annotation;
        frame.sharpArray = down->sharpArray;
    } else {
        frame.thisp = chain;
    }
    frame.rval = JSVAL_VOID;
    frame.down = down;
    frame.scopeChain = chain;
    frame.sp = cx->fp ? cx->fp->sp : NULL;
    frame.debuggerEval = debuggerEval;

    JSStackFrame *oldfp = cx->fp;
    cx->fp = &frame;
    JSBool ok = js_Interpret(cx, result);
    /* Code run for a function's frame (eval) may have made Call or
     * Arguments objects of this frame: they must not outlive it bound. */
    if (frame.callObject && !js_ReleaseCallObject(cx, &frame))
        ok = JS_FALSE;
    if (frame.argsObject && !js_ReleaseArgumentsObject(cx, &frame))
        ok = JS_FALSE;
    cx->fp = oldfp;
    return ok;
}

/* Argument and variable accessors. */

/* The innermost frame running a scripted function, when it runs obj's. */
static JSStackFrame *interp_accessor_frame(JSContext *cx, JSObject *obj)
{
    for (JSStackFrame *fp = cx->fp; fp; fp = fp->down) {
        if (!fp->fun || fp->fun->call || !fp->fun->script)
            continue;
        return fp->fun == (JSFunction *)JS_GetPrivate(cx, obj) ? fp : NULL;
    }
    return NULL;
}

/* The slot an argument accessor reaches, or null. */
static jsval *interp_argument_slot(JSContext *cx, JSObject *obj, jsval id)
{
    JSStackFrame *fp = interp_accessor_frame(cx, obj);
    if (!fp || !JSVAL_IS_INT(id))
        return NULL;
    uint32 index = (uint32)JSVAL_TO_INT(id);
    uint32 limit = fp->argc > fp->fun->nargs ? fp->argc : fp->fun->nargs;
    return index < limit ? &fp->argv[index] : NULL;
}

static jsval *interp_variable_slot(JSContext *cx, JSObject *obj, jsval id)
{
    JSStackFrame *fp = interp_accessor_frame(cx, obj);
    if (!fp || !JSVAL_IS_INT(id))
        return NULL;
    uint32 index = (uint32)JSVAL_TO_INT(id);
    return index < fp->nvars ? &fp->vars[index] : NULL;
}

JSBool js_GetArgumentProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    jsval *slot = interp_argument_slot(cx, obj, id);
    if (slot)
        *vp = *slot;
    return JS_TRUE;
}

JSBool js_SetArgumentProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    jsval *slot = interp_argument_slot(cx, obj, id);
    if (slot)
        *slot = *vp;
    return JS_TRUE;
}

JSBool js_GetVariableProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    jsval *slot = interp_variable_slot(cx, obj, id);
    if (slot)
        *vp = *slot;
    return JS_TRUE;
}

JSBool js_SetVariableProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    jsval *slot = interp_variable_slot(cx, obj, id);
    if (slot)
        *slot = *vp;
    return JS_TRUE;
}

/* Popping integers. */

JSBool js_PopInt32(JSContext *cx, int32 *ip)
{
    JSStackFrame *fp = cx->fp;
    jsval v = *--fp->sp;
    if (JSVAL_IS_INT(v)) {
        *ip = JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    return js_ValueToECMAInt32(cx, v, ip);
}

JSBool js_PopUint32(JSContext *cx, uint32 *ip)
{
    JSStackFrame *fp = cx->fp;
    jsval v = *--fp->sp;
    if (JSVAL_IS_INT(v) && JSVAL_TO_INT(v) >= 0) {
        *ip = (uint32)JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    return js_ValueToECMAUint32(cx, v, ip);
}

/* The interpreter. */

/* Keeps every atom through a collection while an element id made from a
 * value is an atom that nothing else marks yet. */
class InterpKeepAtoms {
public:
    explicit InterpKeepAtoms(JSRuntime *rt) : rt_(rt) {}
    ~InterpKeepAtoms()
    {
        if (on_)
            rt_->gcKeepAtoms--;
    }
    void Keep()
    {
        if (!on_) {
            on_ = true;
            rt_->gcKeepAtoms++;
        }
    }

private:
    JSRuntime *rt_;
    bool on_ = false;
};

/* The id of an element: an integer value is its own id, anything else the
 * atom of its string form. */
static JSBool interp_element_id(JSContext *cx, InterpKeepAtoms &keep, jsval v, jsid *idp)
{
    if (JSVAL_IS_INT(v)) {
        *idp = v;
        return JS_TRUE;
    }
    keep.Keep();
    /* The string a for-in step just handed out, or the last one atomized. */
    JSAtom *last = cx->runtime->atomState.lastAtomized;
    JSAtom *atom = JSVAL_IS_STRING(v) && last && ATOM_KEY(last) == v
                       ? last
                       : js_StringAtomOfValue(cx, v);
    if (!atom)
        return JS_FALSE;
    *idp = ATOM_TO_JSID(atom);
    return JS_TRUE;
}

/* The object of the base value in *vp (converted in place, so it stays
 * rooted).  For null and undefined the frame's sp points at the value, so
 * the "%s has no properties" report names its expression. */
static JSObject *interp_convert_base(JSContext *cx, JSStackFrame *fp, jsval *vp)
{
    jsval v = *vp;
    jsval *sp = fp->sp;
    fp->sp = (JSVAL_IS_NULL(v) || JSVAL_IS_VOID(v)) ? vp : vp + 1;
    JSObject *obj = js_ValueToNonNullObject(cx, v);
    fp->sp = sp;
    if (obj)
        *vp = OBJECT_TO_JSVAL(obj);
    return obj;
}

static inline JSObject *interp_base_object(JSContext *cx, JSStackFrame *fp, jsval *vp)
{
    jsval v = *vp;
    if (!JSVAL_IS_PRIMITIVE(v))
        return JSVAL_TO_OBJECT(v);
    return interp_convert_base(cx, fp, vp);
}

/* The common case of js_FindProperty inline: the property the cache holds
 * for a name on the scope chain's head, when the head is no Call object
 * (which a search would expose) and no Call object is unmade; else null.
 * The name must be known to spell no index, as the search checks. */
static inline __attribute__((always_inline)) JSScopeProperty *
interp_head_property(JSRuntime *rt, JSStackFrame *fp, JSAtom *atom)
{
    JSObject *head = fp->scopeChain;
    if ((fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED)) || !head ||
        !(atom->flags & ATOM_NOINDEX) || !OBJ_IS_NATIVE(head) ||
        OBJ_GET_CLASS(head) == &js_CallClass)
        return NULL;
    prword entry = js_PropertyCacheProbe(&rt->propertyCache, head, ATOM_TO_JSID(atom));
    return entry && !(entry & 1) ? (JSScopeProperty *)entry : NULL;
}

/* The next common case of js_FindProperty inline, in a function's call
 * without a Call object (its function object heads the scope chain): the
 * property the cache holds for a name on the head's parent, when the cache
 * knows the head lacks it and the parent is no Call object (which a search
 * would expose); else null.  The parent is the object the search answers. */
static inline __attribute__((always_inline)) JSScopeProperty *
interp_parent_property(JSRuntime *rt, JSStackFrame *fp, JSAtom *atom, JSObject **objp)
{
    JSObject *head = fp->scopeChain;
    if ((fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED)) || !head ||
        !(atom->flags & ATOM_NOINDEX))
        return NULL;
    jsid id = ATOM_TO_JSID(atom);
    prword lacks = js_PropertyCacheProbe(&rt->propertyCache, head, id);
    if (!(lacks & 1))
        return NULL;
    JSObject *parent = OBJ_GET_PARENT(head);
    if (!parent || !OBJ_IS_NATIVE(parent) || OBJ_GET_CLASS(parent) == &js_CallClass)
        return NULL;
    prword entry = js_PropertyCacheProbe(&rt->propertyCache, parent, id);
    if (!entry || (entry & 1))
        return NULL;
    *objp = parent;
    return (JSScopeProperty *)entry;
}

/* The other common case of js_FindProperty inline, in a closure's call
 * whose Call object is unmade: the property the cache holds for a name on
 * the closure's parent, when the unmade Call object is known to lack the
 * name (its prototype's negative cache entry and the runtime's memo of the
 * function's names say so), as the search would find it; else null.  The
 * parent is handed out as the search hands it. */
static inline __attribute__((always_inline)) JSScopeProperty *
interp_closure_parent_property(JSContext *cx, JSStackFrame *fp, JSAtom *atom)
{
    JSObject *parent = fp->scopeChain;
    if ((fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED)) != FRAME_CALL_UNMADE ||
        !parent || !(atom->flags & ATOM_NOINDEX))
        return NULL;
    JSRuntime *rt = cx->runtime;
    jsid id = ATOM_TO_JSID(atom);
    prword lacks = js_PropertyCacheProbe(&rt->propertyCache, fp->callProto, id);
    if (!(lacks & 1) || !js_CallNameKnownUnresolved(rt, fp, id))
        return NULL;
    prword entry = js_PropertyCacheProbe(&rt->propertyCache, parent, id);
    if (!entry || (entry & 1))
        return NULL;
    if (OBJ_GET_CLASS(parent) == &js_CallClass && !js_CallObjectReleased(parent))
        js_ExposeCallObject(cx, parent);
    return (JSScopeProperty *)entry;
}

/* The memo of the name instruction at pc, when it holds for the frame: made
 * there for the same head of the scope chain, in the cache's epoch, in a
 * frame whose chain starts at its head (as the searches above ask) and,
 * when the name was found on the head's parent, with that parent and the
 * head's negative entry for the name still current; else null. */
static inline __attribute__((always_inline)) JSNameMemo *
interp_name_memo(JSRuntime *rt, JSStackFrame *fp, const jsbytecode *pc)
{
    JSPropertyCache *cache = &rt->propertyCache;
    JSNameMemo *memo = &cache->nameMemos[NAME_MEMO_HASH(pc)];
    JSObject *head = fp->scopeChain;
    if (memo->pc != pc || memo->head != head || memo->epoch != cache->epoch ||
        (fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED)))
        return NULL;
    if (memo->holder != head &&
        (OBJ_GET_PARENT(head) != memo->holder ||
         cache->generations[memo->bucket] != memo->generation))
        return NULL;
    return memo;
}

/* The property interp_head_property or else interp_parent_property finds
 * for the name instruction at pc, through its memo when that holds (else
 * remaking the memo from what they found), and its holder in *holderp. */
static inline __attribute__((always_inline)) JSScopeProperty *
interp_memo_property(JSRuntime *rt, JSStackFrame *fp, const jsbytecode *pc, JSObject **holderp)
{
    if (JSNameMemo *memo = interp_name_memo(rt, fp, pc)) {
        *holderp = memo->holder;
        return memo->sprop;
    }
    JSAtom *atom = fp->script->atomMap.vector[GET_ATOM_INDEX(pc)];
    JSObject *head = fp->scopeChain;
    JSObject *holder = head;
    JSScopeProperty *sprop = interp_head_property(rt, fp, atom);
    if (!sprop)
        sprop = interp_parent_property(rt, fp, atom, &holder);
    if (!sprop)
        return NULL;
    /* A memo past the head stands on the head's lacking the name, which only
     * a move of the name's bucket tells: a heirless head's gains move none. */
    if (holder != head)
        js_MarkPrototype(head);
    JSPropertyCache *cache = &rt->propertyCache;
    JSNameMemo *memo = &cache->nameMemos[NAME_MEMO_HASH(pc)];
    memo->pc = pc;
    memo->head = head;
    memo->holder = holder;
    memo->sprop = sprop;
    memo->epoch = cache->epoch;
    memo->bucket = PROPERTY_CACHE_BUCKET(ATOM_TO_JSID(atom));
    memo->generation = cache->generations[memo->bucket];
    *holderp = holder;
    return sprop;
}

/* The property the cache holds for the name of the instruction at pc (one
 * that writes a name on the object a BINDNAME found) on obj itself, through
 * the instruction's memo when it was made for obj in the cache's epoch
 * (else remaking it from the cache's entry); else null. */
static inline __attribute__((always_inline)) JSScopeProperty *
interp_bound_property(JSRuntime *rt, const jsbytecode *pc, JSObject *obj, JSScript *script)
{
    JSPropertyCache *cache = &rt->propertyCache;
    JSNameMemo *memo = &cache->nameMemos[NAME_MEMO_HASH(pc)];
    if (memo->pc == pc && memo->head == obj && memo->holder == obj &&
        memo->epoch == cache->epoch)
        return memo->sprop;
    jsid id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
    prword entry = js_PropertyCacheProbe(cache, obj, id);
    if (!entry || (entry & 1))
        return NULL;
    memo->pc = pc;
    memo->head = memo->holder = obj;
    memo->sprop = (JSScopeProperty *)entry;
    memo->epoch = cache->epoch;
    return memo->sprop;
}

/* Whether sprop's getter, called for obj, leaves the value as it is: the
 * stub, or a Call object's accessors once obj's frame is gone (all but
 * __call__, which answers the object). */
static inline JSBool interp_getter_is_idle(JSScopeProperty *sprop, JSObject *obj)
{
    JSPropertyOp getter = sprop->getter;
    if (getter == JS_PropertyStub)
        return JS_TRUE;
    if (getter == js_CallGetVariable)
        return js_CallObjectReleased(obj);
    if (getter == js_CallClass.getProperty)
        return sprop->id != INT_TO_JSVAL(FUN_CALL) && js_CallObjectReleased(obj);
    return JS_FALSE;
}

/* The code from pc past parentheses' no-ops. */
static inline jsbytecode *interp_past_nops(jsbytecode *pc, const jsbytecode *endpc)
{
    while (pc < endpc && *pc == JSOP_NOP)
        pc++;
    return pc;
}

/* Whether the code from pc (past parentheses' no-ops) passes the object
 * register to a call as its this. */
static inline JSBool interp_calls_next(jsbytecode *pc, const jsbytecode *endpc)
{
    pc = interp_past_nops(pc, endpc);
    return pc < endpc && *pc == JSOP_PUSHOBJ;
}

/* The length of the primitive string base as a read of its length finds
 * it, without making the String object the read would make (the class
 * answers whether that object would give it).  *donep tells whether *vp
 * holds the length; false after a reported failure. */
static JSBool interp_string_length(JSContext *cx, jsval base, jsid id, jsval *vp, JSBool *donep)
{
    *donep = JS_FALSE;
    if (!JSVAL_IS_STRING(base) || id != ATOM_TO_JSID(cx->runtime->atomState.lengthAtom))
        return JS_TRUE;
    return js_StringLengthRead(cx, JSVAL_TO_STRING(base), vp, donep);
}

/* The property of id the cache holds for the layout obj's own scope
 * reads, which serves a write as obj's own entry would; else null. */
static inline JSScopeProperty *interp_layout_property(JSContext *cx, JSObject *obj, jsid id)
{
    if (!OBJ_IS_NATIVE(obj) || OBJ_SCOPE(obj)->object != obj)
        return NULL;
    return js_LayoutCacheProbe(&cx->runtime->propertyCache, OBJ_SCOPE(obj), id);
}

/* Writes v to sprop's slot of obj when the write needs nothing else (the
 * stub setter, neither read-only nor an assign method's), as
 * interp_cached_write would; false, with nothing done, otherwise. */
static inline JSBool interp_plain_slot_write(JSRuntime *rt, JSObject *obj, JSScopeProperty *sprop,
                                             jsval v)
{
    if (sprop->setter != JS_PropertyStub || (sprop->attrs & (JSPROP_READONLY | JSPROP_ASSIGNHACK)))
        return JS_FALSE;
    rt->gcPoke = JS_TRUE;
    OBJ_SET_SLOT(obj, sprop->slot, v);
    return JS_TRUE;
}

/* Writes (obj, id) through the property cache, else the set operation;
 * read-only properties and those whose writes went to an assign method
 * always take the set operation.  The stub setter is left out as the stub
 * getter is in reads. */
static inline __attribute__((always_inline)) JSBool interp_cached_write(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, obj, id);
    JSScopeProperty *sprop = (JSScopeProperty *)entry;
    if (!entry || (entry & 1)) {
        sprop = interp_layout_property(cx, obj, id);
        if (!sprop)
            return OBJ_SET_PROPERTY(cx, obj, id, vp);
    }
    if (sprop->attrs & (JSPROP_READONLY | JSPROP_ASSIGNHACK))
        return OBJ_SET_PROPERTY(cx, obj, id, vp);
    if (sprop->setter == JS_PropertyStub ||
        (sprop->setter == js_CallSetVariable && js_CallObjectReleased(obj))) {
        cx->runtime->gcPoke = JS_TRUE;
        OBJ_SET_SLOT(obj, sprop->slot, *vp);
        return JS_TRUE;
    }
    JSScope *scope = OBJ_SCOPE(obj);
    js_HoldScopeProperty(cx, scope, sprop);
    JSBool ok = sprop->setter(cx, obj, sprop->id, vp);
    if (ok) {
        cx->runtime->gcPoke = JS_TRUE;
        if (sprop->symbols)
            OBJ_SET_SLOT(obj, sprop->slot, *vp);
    }
    js_DropScopeProperty(cx, scope, sprop);
    return ok;
}

/* Whether the add memo at pc holds for the set of id on obj: obj is a
 * plain object in the state the memo starts from (reading its layout, or
 * an empty scope of its own, with as many slots used as that gives), with
 * the memo's prototype, whose chain holds for id what it held then. */
static inline __attribute__((always_inline)) JSBool
interp_add_memo_holds(const JSPropertyCache *cache, const JSAddMemo *memo, const jsbytecode *pc,
                      JSObject *obj, jsid id)
{
    if (memo->pc != pc || memo->epoch != cache->epoch || memo->id != id ||
        obj->map->ops != &js_ObjectOps)
        return JS_FALSE;
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->object != obj || scope->map.freeslot != memo->slot)
        return JS_FALSE;
    if (memo->before ? scope->ops != &js_layout_scope_ops || scope->data != memo->before
                     : scope->ops != &js_list_scope_ops || scope->data || scope->props || scope->run)
        return JS_FALSE;
    if (OBJ_GET_CLASS(obj) != &js_ObjectClass || OBJ_GET_PROTO(obj) != memo->proto ||
        cache->generations[PROPERTY_CACHE_BUCKET(id)] != memo->generation)
        return JS_FALSE;
    return !memo->protoprop || js_PlainInheritedProperty(memo->protoprop);
}

/* Takes the step of an add memo that holds: obj moves to the heir and
 * gains v in the new slot, as the set operation's add leaves it. */
static JSBool interp_memo_add(JSContext *cx, const JSAddMemo *memo, JSObject *obj, jsid id, jsval v)
{
    JSRuntime *rt = cx->runtime;
    JSScopeProperty *sprop = memo->sprop;
    JSScope *heir = memo->heir;
    heir->map.nrefs++;
    if (!js_MoveToHeirLayout(cx, obj, OBJ_SCOPE(obj), memo->before ? memo->before : rt->plainLayout,
                             heir, id, v))
        return JS_FALSE;
    js_PropertyCacheFillId(&rt->propertyCache, obj, id, (prword)sprop);
    rt->gcPoke = JS_TRUE;
    return JS_TRUE;
}

/* Writes (obj, id) as interp_cached_write does, for the set at pc: by the
 * step of its add memo when that holds, else naming pc to the add, which
 * makes the memo when it moves obj to an heir layout. */
static inline __attribute__((always_inline)) JSBool
interp_property_write(JSContext *cx, JSObject *obj, jsid id, const jsbytecode *pc, jsval *vp)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    const JSAddMemo *memo = &cache->addMemos[ADD_MEMO_HASH(pc)];
    if (interp_add_memo_holds(cache, memo, pc, obj, id))
        return interp_memo_add(cx, memo, obj, id, *vp);
    cache->addPc = pc;
    JSBool ok = interp_cached_write(cx, obj, id, vp);
    cache->addPc = NULL;
    return ok;
}

/* Truth test: null is false, a boolean its bit, else js_ValueToBoolean. */
static inline JSBool interp_truth(JSContext *cx, jsval v, JSBool *bp)
{
    if (JSVAL_IS_BOOLEAN(v)) {
        *bp = JSVAL_TO_BOOLEAN(v);
        return JS_TRUE;
    }
    if (JSVAL_IS_NULL(v)) {
        *bp = JS_FALSE;
        return JS_TRUE;
    }
    return js_ValueToBoolean(cx, v, bp);
}

static inline JSBool interp_number(JSContext *cx, jsval v, jsdouble *dp)
{
    if (JSVAL_IS_INT(v)) {
        *dp = JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    if (JSVAL_IS_DOUBLE(v)) {
        *dp = *JSVAL_TO_DOUBLE(v);
        return JS_TRUE;
    }
    return js_ValueToNumber(cx, v, dp);
}

/* Whether both values are integers: their tag bits first, which fail at
 * once for two doubles, then the void that shares the integer tag. */
static inline JSBool interp_both_ints(jsval l, jsval r)
{
    return (l & r & JSVAL_INT) && l != JSVAL_VOID && r != JSVAL_VOID;
}

/* The number in a value known to be an integer or a double. */
static inline jsdouble interp_number_of(jsval v)
{
    return JSVAL_IS_INT(v) ? (jsdouble)JSVAL_TO_INT(v) : *JSVAL_TO_DOUBLE(v);
}

/* An integer, or a double holding a whole number, without the
 * conversion's calls. */
static inline JSBool interp_int32(JSContext *cx, jsval v, int32 *ip)
{
    if (JSVAL_IS_INT(v)) {
        *ip = JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    uint32 w;
    if (JSVAL_IS_DOUBLE(v) && js_WholeDoubleLowWord(*JSVAL_TO_DOUBLE(v), &w)) {
        *ip = (int32)w;
        return JS_TRUE;
    }
    return js_ValueToECMAInt32(cx, v, ip);
}

static inline JSBool interp_uint32(JSContext *cx, jsval v, uint32 *ip)
{
    if (JSVAL_IS_INT(v) && JSVAL_TO_INT(v) >= 0) {
        *ip = (uint32)JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    if (JSVAL_IS_DOUBLE(v) && js_WholeDoubleLowWord(*JSVAL_TO_DOUBLE(v), ip))
        return JS_TRUE;
    return js_ValueToECMAUint32(cx, v, ip);
}

static inline __attribute__((always_inline)) JSBool interp_int_value(JSContext *cx, int32 i, jsval *vp)
{
    if (INT_FITS_IN_JSVAL(i)) {
        *vp = INT_TO_JSVAL(i);
        return JS_TRUE;
    }
    return js_NewDoubleValue(cx, (jsdouble)i, vp);
}

/* A new double: js_NewDoubleQuick's, else the allocator's.  Always
 * inlined into the arithmetic operators, whose results make most doubles;
 * interp_new_double serves the rest. */
static inline __attribute__((always_inline)) JSBool interp_new_double_inline(JSContext *cx,
                                                                           jsdouble d, jsval *vp)
{
    jsdouble *dp = js_NewDoubleQuick(cx, d);
    if (!dp)
        return js_NewDoubleValue(cx, d, vp);
    *vp = DOUBLE_TO_JSVAL(dp);
    return JS_TRUE;
}

static inline JSBool interp_new_double(JSContext *cx, jsdouble d, jsval *vp)
{
    return interp_new_double_inline(cx, d, vp);
}

/* The integer value of d when d is one that fits (not -0, not NaN). */
static inline JSBool interp_int_result(jsdouble d, jsval *vp)
{
    if (d >= -(jsdouble)JSVAL_INT_MAX && d <= (jsdouble)JSVAL_INT_MAX) {
        jsint i = (jsint)d;
        if ((jsdouble)i == d && (i != 0 || !__builtin_signbit(d))) {
            *vp = INT_TO_JSVAL(i);
            return JS_TRUE;
        }
    }
    return JS_FALSE;
}

/* The number-result rule: an integer value when d is one that fits, else
 * a new double. */
static inline JSBool interp_number_value(JSContext *cx, jsdouble d, jsval *vp)
{
    return interp_int_result(d, vp) || interp_new_double(cx, d, vp);
}

/* One of the runtime's shared doubles, or a new one before the Number
 * class made them. */
static JSBool interp_shared_double(JSContext *cx, jsdouble *shared, jsdouble d, jsval *vp)
{
    if (shared) {
        *vp = DOUBLE_TO_JSVAL(shared);
        return JS_TRUE;
    }
    return interp_new_double(cx, d, vp);
}

/* The addition of the values in slots sp[-2] (left) and sp[-1] (right),
 * which it may overwrite with their conversions. */
static JSBool interp_add(JSContext *cx, jsval *sp, jsval *vp)
{
    jsval lval = sp[-2], rval = sp[-1];
    jsval ltmp = lval, rtmp = rval;
    if (!JSVAL_IS_PRIMITIVE(ltmp)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(ltmp), JSTYPE_VOID, &ltmp))
            return JS_FALSE;
        if (JSVAL_IS_STRING(ltmp))
            sp[-2] = ltmp;
    }
    if (!JSVAL_IS_PRIMITIVE(rtmp)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(rtmp), JSTYPE_VOID, &rtmp))
            return JS_FALSE;
        if (JSVAL_IS_STRING(rtmp))
            sp[-1] = rtmp;
    }
    if (!JSVAL_IS_STRING(ltmp) && !JSVAL_IS_STRING(rtmp)) {
        jsdouble d1, d2;
        if (!interp_number(cx, lval, &d1) || !interp_number(cx, rval, &d2))
            return JS_FALSE;
        return interp_number_value(cx, d1 + d2, vp);
    }
    JSString *str1, *str2;
    if (JSVAL_IS_STRING(ltmp)) {
        str1 = JSVAL_TO_STRING(ltmp);
        str2 = js_ValueToString(cx, rtmp);
        if (!str2)
            return JS_FALSE;
        sp[-1] = STRING_TO_JSVAL(str2);
    } else {
        str2 = JSVAL_TO_STRING(rtmp);
        str1 = js_ValueToString(cx, ltmp);
        if (!str1)
            return JS_FALSE;
        sp[-2] = STRING_TO_JSVAL(str1);
    }
    JSString *str = js_ConcatStrings(cx, str1, str2);
    if (!str)
        return JS_FALSE;
    *vp = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool interp_same_strings(JSString *a, JSString *b)
{
    return a == b || js_CompareStrings(a, b) == 0;
}

/* Loose equality (opcode 18) of the values in sp[-2] and sp[-1]. */
static JSBool interp_loose_equal(JSContext *cx, jsval *sp, JSBool *eqp)
{
    jsval lval = sp[-2], rval = sp[-1];
    if (JSVAL_TAG(lval) == JSVAL_TAG(rval)) {
        if (JSVAL_IS_STRING(lval))
            *eqp = interp_same_strings(JSVAL_TO_STRING(lval), JSVAL_TO_STRING(rval));
        else if (JSVAL_IS_DOUBLE(lval))
            *eqp = *JSVAL_TO_DOUBLE(lval) == *JSVAL_TO_DOUBLE(rval);
        else
            *eqp = lval == rval;
        return JS_TRUE;
    }
    if (JSVAL_IS_NULL(lval) || JSVAL_IS_VOID(lval)) {
        *eqp = JSVAL_IS_NULL(rval) || JSVAL_IS_VOID(rval);
        return JS_TRUE;
    }
    if (JSVAL_IS_NULL(rval) || JSVAL_IS_VOID(rval)) {
        *eqp = JS_FALSE;
        return JS_TRUE;
    }
    if (!JSVAL_IS_PRIMITIVE(lval)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(lval), JSTYPE_VOID, &sp[-2]))
            return JS_FALSE;
        lval = sp[-2];
    } else if (!JSVAL_IS_PRIMITIVE(rval)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(rval), JSTYPE_VOID, &sp[-1]))
            return JS_FALSE;
        rval = sp[-1];
    }
    if (JSVAL_IS_STRING(lval) && JSVAL_IS_STRING(rval)) {
        *eqp = interp_same_strings(JSVAL_TO_STRING(lval), JSVAL_TO_STRING(rval));
        return JS_TRUE;
    }
    jsdouble d1, d2;
    if (!interp_number(cx, lval, &d1) || !interp_number(cx, rval, &d2))
        return JS_FALSE;
    *eqp = d1 == d2;  /* false when either is NaN */
    return JS_TRUE;
}

/* Strict equality (opcode 72): no conversions. */
static JSBool interp_strict_equal(jsval lval, jsval rval)
{
    if (JSVAL_TAG(lval) == JSVAL_TAG(rval)) {
        if (JSVAL_IS_STRING(lval))
            return interp_same_strings(JSVAL_TO_STRING(lval), JSVAL_TO_STRING(rval));
        if (JSVAL_IS_DOUBLE(lval))
            return *JSVAL_TO_DOUBLE(lval) == *JSVAL_TO_DOUBLE(rval);
        return lval == rval;
    }
    if (JSVAL_IS_DOUBLE(lval) && JSVAL_IS_INT(rval))
        return *JSVAL_TO_DOUBLE(lval) == (jsdouble)JSVAL_TO_INT(rval);
    if (JSVAL_IS_INT(lval) && JSVAL_IS_DOUBLE(rval))
        return (jsdouble)JSVAL_TO_INT(lval) == *JSVAL_TO_DOUBLE(rval);
    return JS_FALSE;
}

/* Relational comparison of sp[-2] op sp[-1]. */
static JSBool interp_compare(JSContext *cx, JSOp op, jsval *sp, JSBool *bp)
{
    jsval lval = sp[-2], rval = sp[-1];
    if ((lval & rval & JSVAL_INT) != 0) {
        if (JSVAL_IS_VOID(lval) || JSVAL_IS_VOID(rval)) {
            *bp = JS_FALSE;
            return JS_TRUE;
        }
        jsint l = JSVAL_TO_INT(lval), r = JSVAL_TO_INT(rval);
        *bp = op == JSOP_LT ? l < r : op == JSOP_LE ? l <= r : op == JSOP_GT ? l > r : l >= r;
        return JS_TRUE;
    }
    if (!JSVAL_IS_PRIMITIVE(lval)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(lval), JSTYPE_NUMBER, &sp[-2]))
            return JS_FALSE;
        lval = sp[-2];
    }
    if (!JSVAL_IS_PRIMITIVE(rval)) {
        if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(rval), JSTYPE_NUMBER, &sp[-1]))
            return JS_FALSE;
        rval = sp[-1];
    }
    if (JSVAL_IS_STRING(lval) && JSVAL_IS_STRING(rval)) {
        int32 c = js_CompareStrings(JSVAL_TO_STRING(lval), JSVAL_TO_STRING(rval));
        *bp = op == JSOP_LT ? c < 0 : op == JSOP_LE ? c <= 0 : op == JSOP_GT ? c > 0 : c >= 0;
        return JS_TRUE;
    }
    jsdouble l, r;
    if (!interp_number(cx, lval, &l) || !interp_number(cx, rval, &r))
        return JS_FALSE;
    *bp = op == JSOP_LT ? l < r : op == JSOP_LE ? l <= r : op == JSOP_GT ? l > r : l >= r;
    return JS_TRUE;
}

/* The binary arithmetic of sub, mul, div and mod on numbers. */
static JSBool interp_arith(JSContext *cx, JSOp op, jsdouble d1, jsdouble d2, jsval *vp)
{
    JSRuntime *rt = cx->runtime;
    switch (op) {
    case JSOP_SUB:
        return interp_number_value(cx, d1 - d2, vp);
    case JSOP_MUL:
        return interp_number_value(cx, d1 * d2, vp);
    case JSOP_DIV:
        if (d2 == 0 || JSDOUBLE_IS_NaN(d2)) {
            if (JSDOUBLE_IS_NaN(d2) || d1 == 0 || JSDOUBLE_IS_NaN(d1))
                return interp_shared_double(cx, rt->jsNaN, js_NaN, vp);
            if (__builtin_signbit(d1) != __builtin_signbit(d2))
                return interp_shared_double(cx, rt->jsNegativeInfinity, -HUGE_VAL, vp);
            return interp_shared_double(cx, rt->jsPositiveInfinity, HUGE_VAL, vp);
        }
        return interp_number_value(cx, d1 / d2, vp);
    default:  /* JSOP_MOD */
        if (d2 == 0 || JSDOUBLE_IS_NaN(d2))
            return interp_shared_double(cx, rt->jsNaN, js_NaN, vp);
        if (isfinite(d1) && isinf(d2))
            return interp_number_value(cx, d1, vp);
        return interp_number_value(cx, fmod(d1, d2), vp);
    }
}

/* Builds the object of a construction and runs the constructor on the
 * block of argc arguments ending at sp; answers the result in vp[0]. */
static JSBool interp_construct(JSContext *cx, JSStackFrame *fp, jsval *sp, uintn argc)
{
    jsval *vp = sp - argc - 2;
    JSObject *ctor = NULL;
    JSFunction *fun = NULL;
    jsval lval = vp[0];
    fp->sp = sp;
    if (!JSVAL_IS_PRIMITIVE(lval)) {
        JSObject *obj = JSVAL_TO_OBJECT(lval);
        JSClass *clasp = OBJ_GET_CLASS(obj);
        /* A function object is its own function's, as js_ConvertToFunction
         * would find. */
        if (clasp == &js_FunctionClass)
            fun = (JSFunction *)OBJ_GET_PRIVATE(obj);
        else if (clasp != &js_ClosureClass && obj->map->ops->construct)
            ctor = obj;
    }
    if (fun) {
        ctor = fun->object;
    } else if (!ctor) {
        fun = js_ConvertToFunction(cx, vp, JS_TRUE);
        if (!fun)
            return JS_FALSE;
        ctor = fun->object;
    }
    JSObject *proto = NULL, *parent = NULL;
    if (ctor) {
        jsval pval;
        if (!js_GetConstructorPrototype(cx, ctor, &pval))
            return JS_FALSE;
        proto = JSVAL_IS_OBJECT(pval) ? JSVAL_TO_OBJECT(pval) : NULL;
        parent = OBJ_GET_PARENT(ctor);
    }
    JSClass *clasp = proto ? OBJ_GET_CLASS(proto) : &js_ObjectClass;
    JSObject *obj = js_NewObject(cx, clasp, proto, parent);
    if (!obj)
        return JS_FALSE;
    vp[1] = OBJECT_TO_JSVAL(obj);
    if (!js_Invoke(cx, argc, JS_TRUE)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return JS_FALSE;
    }
    jsval rval = vp[0];
    if (JSVAL_IS_PRIMITIVE(rval)) {
        if (!fun && !JSVERSION_IS_1_X(cx->version)) {
            JSString *str = js_ValueToString(cx, rval);
            if (str)
                JS_ReportError(cx, "invalid new expression result %s", JS_GetStringBytes(str));
            return JS_FALSE;
        }
        vp[0] = OBJECT_TO_JSVAL(obj);
    }
    return JS_TRUE;
}

/* The interpreter's operand stack: depth slots above a shadow of depth
 * slots, each shadow slot holding the address of the instruction that
 * pushed the operand depth slots above it (the decompiler reads it), and
 * below both one slot that keeps the popv result rooted. */
#define PUSH_OPND(v) (sp[-depth] = (jsval)(prword)pc, *sp++ = (v))
#define POP_OPND() (*--sp)
#define SAVE_SP() (fp->sp = sp, SAVE_PC())
#define RESTORE_SP() (sp = fp->sp)

/* The frame's pc is stored only where code outside the loop may read it
 * (JS_GetFramePC, an error's line number, the decompiler, a native asking
 * what its caller does): SAVE_SP, which comes before every call out of the
 * loop, stores it; an opcode that calls out without SAVE_SP stores it
 * itself, and every end of the script leaves it at the last opcode run.
 * The steps between opcodes (NEXT_OP) leave it alone. */
#define SAVE_PC() (fp->pc = pc)

#define FAIL()      \
    do {            \
        ok = JS_FALSE; \
        goto out;   \
    } while (0)

#define CHECK(expr)   \
    do {              \
        if (!(expr))  \
            FAIL();   \
    } while (0)

/* Replaces the top n operands by a number value (the number-result rule). */
#define SET_NUMBER_RESULT(n, d)                    \
    do {                                           \
        jsval nv_;                                 \
        SAVE_SP();                                 \
        CHECK(interp_number_value(cx, d, &nv_));     \
        sp -= (n);                                 \
        PUSH_OPND(nv_);                            \
    } while (0)

#define SET_INT_RESULT(n, i)                       \
    do {                                           \
        jsval iv_;                                 \
        SAVE_SP();                                 \
        CHECK(interp_int_value(cx, i, &iv_));      \
        sp -= (n);                                 \
        PUSH_OPND(iv_);                            \
    } while (0)

/*
 * Replaces the operands lval and rval of a binary operator by the number d
 * (the number-result rule).  A double that the operator before made and
 * that no one else has seen yet (fresh: nothing but its one operand slot
 * holds it) takes the new value in place of a new double: only the
 * operators here and the pushes that copy no operand (NEXT_OP_KEEP_FRESH)
 * keep it fresh, every other opcode forgets it.
 */
#define SET_ARITH_RESULT(d)                                        \
    do {                                                           \
        jsdouble ad_ = (d);                                        \
        jsval av_;                                                 \
        if (interp_int_result(ad_, &av_)) {                        \
            fresh = 0;                                             \
        } else if (lval == fresh || rval == fresh) {               \
            *JSVAL_TO_DOUBLE(fresh) = ad_;                         \
            av_ = fresh;                                           \
        } else {                                                   \
            SAVE_SP();                                             \
            CHECK(interp_new_double_inline(cx, ad_, &av_));        \
            fresh = av_;                                           \
        }                                                          \
        sp -= 2;                                                   \
        PUSH_OPND(av_);                                            \
    } while (0)

/* The end of an opcode that goes straight on to the next one, n bytes on
 * (its length, or a jump's offset): the same steps as the loop's, with a
 * jump to the next opcode's handler in place of the trip around the loop
 * and the switch, through the runtime's dispatch table: while an interrupt
 * handler is set that table leads every opcode to the hook, which goes on
 * the loop's own way (as a byte that is no opcode does).  A handler that ends with break leaves
 * the step to the loop, which takes its opcode's length from the table:
 * those that hold an InterpKeepAtoms do, since a computed goto out of its
 * scope would not run its destructor.
 * Every opcode but those that keep a fresh double fresh forgets it. */
#define NEXT_OP(n)                                                 \
    do {                                                           \
        fresh = 0;                                                 \
        NEXT_OP_KEEP_FRESH(n);                                     \
    } while (0)
#define NEXT_OP_KEEP_FRESH(n)                                      \
    do {                                                           \
        pc += (n);                                                 \
        if (!INTERP_SENTINEL_ENDS(n) && pc >= endpc) {             \
            fp->pc = pc - (n);                                     \
            goto out;                                              \
        }                                                          \
        op = (JSOp)*pc;                                            \
        goto *interp_live_dispatch[INTERP_STEP_ROW(n) + op];       \
    } while (0)

/* A step by a known 1 or 3 bytes needs no compare with the code's end: the
 * script's sentinel byte (JS_SCRIPT_SENTINEL) after the code, or a trap set
 * over it, leads through its row of the dispatch table to at_end1 or
 * at_end3, which knows the step's size and so the pc of the opcode that
 * ended the script.  Any other step (a jump) compares. */
#define INTERP_SENTINEL_ENDS(n) (__builtin_constant_p(n) && ((n) == 1 || (n) == 3))
#define INTERP_STEP_ROW(n) (INTERP_SENTINEL_ENDS(n) && (n) == 3 ? 256 : 0)

/* Calls the branch callback on a backward jump by off; false stops
 * silently. */
#define BRANCH_CHECK(off)                                                   \
    do {                                                                    \
        if ((off) < 0 && cx->branchCallback) {                              \
            SAVE_SP();                                                      \
            CHECK(cx->branchCallback(cx, script));                          \
        }                                                                   \
    } while (0)

/* The table's lengths, expanded here from the same list so the loop reads
 * them from the library's own data rather than through the exported
 * table's indirection. */
static const int8 interp_lengths[256] = {
#define OPDEF(id, num, name, token, length, uses, defs, prec, format) length,
#include "jsopcode.tbl"
#undef OPDEF
    /* the bytes past the table are unimplemented: they stop the loop
       before their length is used */
};

/* The same lengths as constants (JSOP_GETVAR_LENGTH ...), for the handlers
 * that step to the next opcode themselves.  A handler shared by several
 * opcodes names the first one's; INTERP_SAME_LENGTH checks the others. */
enum InterpLength {
#define OPDEF(id, num, name, token, length, uses, defs, prec, format) id##_LENGTH = length,
#include "jsopcode.tbl"
#undef OPDEF
};
#define INTERP_SAME_LENGTH(a, b) static_assert(a##_LENGTH == b##_LENGTH, #a " and " #b)
INTERP_SAME_LENGTH(JSOP_NUMBER, JSOP_STRING);
INTERP_SAME_LENGTH(JSOP_NUMBER, JSOP_OBJECT);
INTERP_SAME_LENGTH(JSOP_BITOR, JSOP_BITXOR);
INTERP_SAME_LENGTH(JSOP_BITOR, JSOP_BITAND);
INTERP_SAME_LENGTH(JSOP_LSH, JSOP_RSH);
INTERP_SAME_LENGTH(JSOP_SUB, JSOP_MUL);
INTERP_SAME_LENGTH(JSOP_SUB, JSOP_DIV);
INTERP_SAME_LENGTH(JSOP_SUB, JSOP_MOD);
INTERP_SAME_LENGTH(JSOP_NEG, JSOP_POS);
INTERP_SAME_LENGTH(JSOP_EQ, JSOP_NE);
INTERP_SAME_LENGTH(JSOP_NEW_EQ, JSOP_NEW_NE);
INTERP_SAME_LENGTH(JSOP_LT, JSOP_LE);
INTERP_SAME_LENGTH(JSOP_LT, JSOP_GT);
INTERP_SAME_LENGTH(JSOP_LT, JSOP_GE);
INTERP_SAME_LENGTH(JSOP_SETPROP, JSOP_SETNAME2);
INTERP_SAME_LENGTH(JSOP_IFEQ, JSOP_IFNE);
INTERP_SAME_LENGTH(JSOP_IFEQ, JSOP_OR);
INTERP_SAME_LENGTH(JSOP_IFEQ, JSOP_AND);
INTERP_SAME_LENGTH(JSOP_INCNAME, JSOP_DECNAME);
INTERP_SAME_LENGTH(JSOP_INCNAME, JSOP_NAMEINC);
INTERP_SAME_LENGTH(JSOP_INCNAME, JSOP_NAMEDEC);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_DECARG);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_ARGINC);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_ARGDEC);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_INCVAR);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_DECVAR);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_VARINC);
INTERP_SAME_LENGTH(JSOP_INCARG, JSOP_VARDEC);
#undef INTERP_SAME_LENGTH

/* js_Interpret's two dispatch tables (label addresses exist only inside
 * it): [0] the plain one, [1] the one used while an interrupt handler is
 * set.  The first run publishes them; NULL before. */
static const void *const *interp_dispatch[2];

/* The table the step to the next opcode jumps through: a copy of both rows
 * of the plain table, or of the hooked one while any runtime has an
 * interrupt handler set.  One table for the process, at a fixed address, so
 * the step loads no runtime and no table pointer.  A runtime without a
 * handler whose opcodes go by the hook meanwhile runs as before, only
 * slower: do_hook asks its own runtime's handler.  The engine is
 * single-threaded, so no lock guards the count. */
static const void *interp_live_dispatch[2 * 256];
static uint32 interp_hooked_runtimes;  /* runtimes counted in interpHooked */

static void interp_copy_dispatch(void)
{
    const void *const *table = interp_dispatch[interp_hooked_runtimes != 0];
    if (table)
        memcpy(interp_live_dispatch, table, sizeof interp_live_dispatch);
}

void js_InterpDispatchChanged(JSRuntime *rt)
{
    JSBool hooked = rt->interruptHandler != NULL;
    if (hooked == rt->interpHooked)
        return;
    rt->interpHooked = hooked;
    interp_hooked_runtimes += hooked ? 1 : (uint32)-1;
    interp_copy_dispatch();
}

/* Stands in the object register for a frame's unmade Call object; only its
 * address is used. */
static JSObject interp_unmade_call_object;

JSBool js_Interpret(JSContext *cx, jsval *result)
{
    JSRuntime *rt = cx->runtime;
    JSStackFrame *fp = cx->fp;
    JSScript *script = fp->script;

    if (cx->interpLevel == JS_MAX_INTERP_LEVEL) {
        js_ReportOverRecursed(cx);
        return JS_FALSE;
    }
    cx->interpLevel++;
    *result = JSVAL_VOID;

    /* The handler of each opcode, for the opcodes that go on to the next one
     * without a trip around the loop (NEXT_OP). */
    /* Every byte value has an entry: those past the opcodes (143 of them)
     * lead to the report of an unimplemented bytecode. */
#define INTERP_U1 &&unimplemented,
#define INTERP_U8 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1
#define INTERP_U64 INTERP_U8 INTERP_U8 INTERP_U8 INTERP_U8 INTERP_U8 INTERP_U8 INTERP_U8 INTERP_U8
    static_assert(JSOP_LIMIT == 256 - 143, "the jump table's filler counts the other bytes");
    /* Two rows, for steps of 1 and 3 bytes (INTERP_STEP_ROW); the trap
     * and the sentinel byte lead to the row's check of the code's end. */
    static_assert(JS_SCRIPT_SENTINEL == 255, "the sentinel is the rows' last byte");
#define OPDEF(id, num, name, token, length, uses, defs, prec, format)        \
        (num) == JSOP_TRAP ? &&at_end1 : &&L_##id,
    static const void *const jump[2][256] = {
        {
#include "jsopcode.tbl"
        INTERP_U64 INTERP_U64 INTERP_U8 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1
        INTERP_U1 INTERP_U1 &&at_end1
        },
        {
#undef OPDEF
#define OPDEF(id, num, name, token, length, uses, defs, prec, format)        \
        (num) == JSOP_TRAP ? &&at_end3 : &&L_##id,
#include "jsopcode.tbl"
        INTERP_U64 INTERP_U64 INTERP_U8 INTERP_U1 INTERP_U1 INTERP_U1 INTERP_U1
        INTERP_U1 INTERP_U1 &&at_end3
        },
    };
#undef OPDEF
#undef INTERP_U64
#undef INTERP_U8
#undef INTERP_U1
    /* While an interrupt handler is set every opcode goes by its call; the
     * trap and the sentinel check the code's end first. */
#define INTERP_H1 &&do_hook,
#define INTERP_H16 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 \
                   INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1
#define INTERP_H64 INTERP_H16 INTERP_H16 INTERP_H16 INTERP_H16
#define INTERP_HROW(END)                                                      \
    {INTERP_H64 INTERP_H16 INTERP_H1 INTERP_H1 INTERP_H1 &&END,  /* 0-83: the trap */ \
     INTERP_H64 INTERP_H64 INTERP_H16 INTERP_H16 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 \
     INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 INTERP_H1 &&END}
    static_assert(JSOP_TRAP == 83, "the hook rows place the trap");
    static const void *const hooked[2][256] = {INTERP_HROW(at_end1), INTERP_HROW(at_end3)};
#undef INTERP_HROW
#undef INTERP_H64
#undef INTERP_H16
#undef INTERP_H1
    /* The first script of the process publishes the tables and fills the
     * live one; after that JS_SetInterrupt, JS_ClearInterrupt and JS_Finish
     * keep it in step, so an entry sets nothing. */
    if (!interp_dispatch[0]) {
        interp_dispatch[0] = jump[0];
        interp_dispatch[1] = hooked[0];
        interp_copy_dispatch();
    }

    JSBool ok = JS_TRUE;
    jsval *entrysp = fp->sp;
    ptrdiff_t depth = script->depth;
    void *mark;
    jsval *base = NULL;
    jsval *sp = NULL;
    jsval fresh = 0;  /* a double only one operand slot holds (SET_ARITH_RESULT), else 0 */
    jsbytecode *pc = script->code;
    jsbytecode *endpc = pc + script->length;
    /* The object register starts as the scope chain's head; an unmade Call
     * object stands there as a marker, made should the register be pushed. */
    JSObject *obj = (fp->callObjectState & FRAME_CALL_UNMADE) ? &interp_unmade_call_object
                                                                : fp->scopeChain;

    if (2 * depth + 1 > 0xFFFF) {
        mark = PR_ARENA_MARK(&cx->stackPool);
        js_ReportStackOverflow(cx);
        FAIL();
    }
    base = interp_alloc_stack(cx, (uintn)(2 * depth + 1), &mark);
    if (!base)
        FAIL();
    base[0] = JSVAL_VOID;  /* the popv result */
    sp = base + 1 + depth;
    SAVE_SP();

    while (pc < endpc) {
        fp->pc = pc;
        JSOp op = (JSOp)*pc;

    do_hook:
        if (rt->interruptHandler) {
            jsval hval = JSVAL_VOID;
            fresh = 0;
            SAVE_SP();
            switch (rt->interruptHandler(cx, script, pc, &hval, rt->interruptHandlerData)) {
            case JSTRAP_ERROR:
                FAIL();
            case JSTRAP_RETURN:
                fp->rval = hval;
                goto out;
            default:
                break;
            }
        }

        switch (op) {
        /* Stack and control. */
        case JSOP_NOP: L_JSOP_NOP:
            NEXT_OP_KEEP_FRESH(JSOP_NOP_LENGTH);
        case JSOP_PUSH: L_JSOP_PUSH:
            PUSH_OPND(JSVAL_VOID);
            NEXT_OP(JSOP_PUSH_LENGTH);
        case JSOP_POP: L_JSOP_POP:
            sp--;
            NEXT_OP(JSOP_POP_LENGTH);
        case JSOP_POP2: L_JSOP_POP2:
            sp -= 2;
            NEXT_OP(JSOP_POP2_LENGTH);
        case JSOP_POPV: L_JSOP_POPV:
            base[0] = POP_OPND();
            NEXT_OP(JSOP_POPV_LENGTH);
        case JSOP_DUP: L_JSOP_DUP: {
            jsval v = sp[-1];
            PUSH_OPND(v);
            NEXT_OP(JSOP_DUP_LENGTH);
        }
        case JSOP_DUP2: L_JSOP_DUP2: {
            jsval a = sp[-2], b = sp[-1];
            PUSH_OPND(a);
            PUSH_OPND(b);
            NEXT_OP(JSOP_DUP2_LENGTH);
        }
        case JSOP_GOTO: L_JSOP_GOTO: {
            ptrdiff_t off = GET_JUMP_OFFSET(pc);
            BRANCH_CHECK(off);
            NEXT_OP(off);
        }
        case JSOP_IFEQ: L_JSOP_IFEQ:
        case JSOP_IFNE: L_JSOP_IFNE: {
            JSBool b;
            SAVE_SP();
            CHECK(interp_truth(cx, sp[-1], &b));
            sp--;
            ptrdiff_t off = JSOP_IFEQ_LENGTH;
            if (b == (op == JSOP_IFNE)) {
                off = GET_JUMP_OFFSET(pc);
                BRANCH_CHECK(off);
            }
            NEXT_OP(off);
        }
        case JSOP_OR: L_JSOP_OR:
        case JSOP_AND: L_JSOP_AND: {
            JSBool b;
            SAVE_SP();
            CHECK(interp_truth(cx, sp[-1], &b));
            ptrdiff_t off = JSOP_OR_LENGTH;
            if (b == (op == JSOP_OR)) {
                sp[-1 - depth] = (jsval)(prword)pc;
                off = GET_JUMP_OFFSET(pc);
            } else {
                sp--;
            }
            NEXT_OP(off);
        }
        case JSOP_TABLESWITCH: L_JSOP_TABLESWITCH: {
            jsbytecode *p = pc + 1;
            ptrdiff_t len = GET_INT16_AT(p);
            int32 i;
            if (JSVAL_IS_INT(sp[-1])) {
                i = JSVAL_TO_INT(sp[-1]);
                sp--;
            } else {
                SAVE_SP();
                CHECK(js_PopInt32(cx, &i));
                RESTORE_SP();
            }
            int32 low = GET_INT16_AT(p + 2);
            int32 high = GET_INT16_AT(p + 4);
            /* Unsigned, so no value overflows on its way into the table. */
            uint32 index = (uint32)i - (uint32)low;
            if (high >= low && index <= (uint32)(high - low)) {
                int32 off = GET_INT16_AT(p + 6 + 2 * index);
                if (off)
                    len = off;
            }
            NEXT_OP(len);
        }
        case JSOP_LOOKUPSWITCH: L_JSOP_LOOKUPSWITCH: {
            jsval v = POP_OPND();
            jsbytecode *p = pc + 1;
            ptrdiff_t len = GET_INT16_AT(p);
            uintn npairs = GET_UINT16_AT(p + 2);
            if (!(JSVAL_IS_NUMBER(v) || JSVAL_IS_STRING(v) || JSVAL_IS_BOOLEAN(v)))
                NEXT_OP(len);
            p += 4;
            for (uintn k = 0; k < npairs; k++, p += 4) {
                jsval key = ATOM_KEY(script->atomMap.vector[GET_UINT16_AT(p)]);
                JSBool match;
                if (JSVAL_IS_STRING(v))
                    match = JSVAL_IS_STRING(key) &&
                            interp_same_strings(JSVAL_TO_STRING(v), JSVAL_TO_STRING(key));
                else if (JSVAL_IS_DOUBLE(v))
                    match = JSVAL_IS_DOUBLE(key) && *JSVAL_TO_DOUBLE(v) == *JSVAL_TO_DOUBLE(key);
                else
                    match = v == key;
                if (match) {
                    len = GET_INT16_AT(p + 2);
                    break;
                }
            }
            NEXT_OP(len);
        }
        case JSOP_RETURN: L_JSOP_RETURN:
            if (cx->branchCallback) {
                SAVE_SP();
                CHECK(cx->branchCallback(cx, script));
            }
            fp->rval = POP_OPND();
            SAVE_PC();
            goto out;
        case JSOP_TRAP: L_JSOP_TRAP: {
            jsval tval = JSVAL_VOID;
            fresh = 0;
            SAVE_SP();
            switch (JS_HandleTrap(cx, script, pc, &tval)) {
            case JSTRAP_ERROR:
                FAIL();
            case JSTRAP_RETURN:
                fp->rval = tval;
                goto out;
            default:  /* JSTRAP_CONTINUE: run the covered opcode */
                op = (JSOp)JSVAL_TO_INT(tval);
                goto do_hook;  /* a value past the bytes is no opcode: unimplemented */
            }
        }

        /* Constants. */
        case JSOP_NUMBER: L_JSOP_NUMBER:
        case JSOP_STRING: L_JSOP_STRING:
        case JSOP_OBJECT: L_JSOP_OBJECT:
            PUSH_OPND(ATOM_KEY(script->atomMap.vector[GET_ATOM_INDEX(pc)]));
            NEXT_OP_KEEP_FRESH(JSOP_NUMBER_LENGTH);
        case JSOP_UINT16: L_JSOP_UINT16:
            PUSH_OPND(INT_TO_JSVAL(GET_UINT16(pc)));
            NEXT_OP_KEEP_FRESH(JSOP_UINT16_LENGTH);
        case JSOP_ZERO: L_JSOP_ZERO:
            PUSH_OPND(JSVAL_ZERO);
            NEXT_OP_KEEP_FRESH(JSOP_ZERO_LENGTH);
        case JSOP_ONE: L_JSOP_ONE:
            PUSH_OPND(JSVAL_ONE);
            NEXT_OP_KEEP_FRESH(JSOP_ONE_LENGTH);
        case JSOP_NULL: L_JSOP_NULL:
            PUSH_OPND(JSVAL_NULL);
            NEXT_OP(JSOP_NULL_LENGTH);
        case JSOP_THIS: L_JSOP_THIS:
            PUSH_OPND(OBJECT_TO_JSVAL(fp->thisp));
            NEXT_OP(JSOP_THIS_LENGTH);
        case JSOP_FALSE: L_JSOP_FALSE:
            PUSH_OPND(JSVAL_FALSE);
            NEXT_OP(JSOP_FALSE_LENGTH);
        case JSOP_TRUE: L_JSOP_TRUE:
            PUSH_OPND(JSVAL_TRUE);
            NEXT_OP(JSOP_TRUE_LENGTH);

        /* Operators. */
        case JSOP_BITOR: L_JSOP_BITOR:
        case JSOP_BITXOR: L_JSOP_BITXOR:
        case JSOP_BITAND: L_JSOP_BITAND: {
            int32 l, r;
            SAVE_SP();
            CHECK(interp_int32(cx, sp[-1], &r));
            CHECK(interp_int32(cx, sp[-2], &l));
            int32 i = op == JSOP_BITOR ? l | r : op == JSOP_BITXOR ? l ^ r : l & r;
            SET_INT_RESULT(2, i);
            NEXT_OP(JSOP_BITOR_LENGTH);
        }
        case JSOP_LSH: L_JSOP_LSH:
        case JSOP_RSH: L_JSOP_RSH: {
            int32 l, r;
            SAVE_SP();
            CHECK(interp_int32(cx, sp[-1], &r));
            CHECK(interp_int32(cx, sp[-2], &l));
            int32 i = op == JSOP_LSH ? (int32)((uint32)l << (r & 31)) : l >> (r & 31);
            SET_INT_RESULT(2, i);
            NEXT_OP(JSOP_LSH_LENGTH);
        }
        case JSOP_URSH: L_JSOP_URSH: {
            int32 r;
            uint32 l;
            SAVE_SP();
            CHECK(interp_int32(cx, sp[-1], &r));
            CHECK(interp_uint32(cx, sp[-2], &l));
            SET_NUMBER_RESULT(2, (jsdouble)(l >> (r & 31)));
            NEXT_OP(JSOP_URSH_LENGTH);
        }
        case JSOP_ADD: L_JSOP_ADD: {
            jsval lval = sp[-2], rval = sp[-1];
            if (JSVAL_IS_INT(lval) && JSVAL_IS_INT(rval)) {
                SET_INT_RESULT(2, JSVAL_TO_INT(lval) + JSVAL_TO_INT(rval));
                NEXT_OP(JSOP_ADD_LENGTH);
            }
            if (JSVAL_IS_NUMBER(lval) && JSVAL_IS_NUMBER(rval)) {
                SET_ARITH_RESULT(interp_number_of(lval) + interp_number_of(rval));
                NEXT_OP_KEEP_FRESH(JSOP_ADD_LENGTH);
            }
            jsval v;
            SAVE_SP();
            CHECK(interp_add(cx, sp, &v));
            sp -= 2;
            PUSH_OPND(v);
            NEXT_OP(JSOP_ADD_LENGTH);
        }
        /* Two integers, then two doubles (the operands of nearly every
         * floating-point step) take their operator's own first steps;
         * anything else (and a division by zero or NaN) the shared
         * handler. */
#define INTERP_DOUBLE_ARITH(OP, guard)                                     \
            if (JSVAL_IS_DOUBLE(lval) && JSVAL_IS_DOUBLE(rval)) {          \
                jsdouble d1 = *JSVAL_TO_DOUBLE(lval), d2 = *JSVAL_TO_DOUBLE(rval); \
                if (guard) {                                               \
                    SET_ARITH_RESULT(d1 OP d2);                            \
                    NEXT_OP_KEEP_FRESH(JSOP_SUB_LENGTH);                   \
                }                                                          \
            }
        case JSOP_SUB: L_JSOP_SUB: {
            jsval lval = sp[-2], rval = sp[-1];
            if (interp_both_ints(lval, rval)) {
                SET_INT_RESULT(2, JSVAL_TO_INT(lval) - JSVAL_TO_INT(rval));
                NEXT_OP(JSOP_SUB_LENGTH);
            }
            INTERP_DOUBLE_ARITH(-, true)
            goto arith;
        }
        case JSOP_MUL: L_JSOP_MUL: {
            jsval lval = sp[-2], rval = sp[-1];
            if (interp_both_ints(lval, rval)) {
                /* Exact in 32 bits, and no -0 (a zero product of a
                 * negative factor): the double product's own value. */
                jsint l = JSVAL_TO_INT(lval), r = JSVAL_TO_INT(rval), p;
                if (!__builtin_mul_overflow(l, r, &p) && (p != 0 || (l >= 0 && r >= 0))) {
                    SET_INT_RESULT(2, p);
                    NEXT_OP(JSOP_MUL_LENGTH);
                }
            }
            INTERP_DOUBLE_ARITH(*, true)
            goto arith;
        }
        case JSOP_DIV: L_JSOP_DIV: {
            jsval lval = sp[-2], rval = sp[-1];
            INTERP_DOUBLE_ARITH(/, d2 != 0 && !JSDOUBLE_IS_NaN(d2))
            goto arith;
        }
#undef INTERP_DOUBLE_ARITH
        case JSOP_MOD: L_JSOP_MOD:
        arith: {
            jsval lval = sp[-2], rval = sp[-1];
            /* An integer remainder, unless it is NaN (by 0) or -0 (a
             * negative dividend divided exactly). */
            if (op == JSOP_MOD && JSVAL_IS_INT(lval) && JSVAL_IS_INT(rval)) {
                jsint l = JSVAL_TO_INT(lval), r = JSVAL_TO_INT(rval);
                if (r != 0 && (l >= 0 || l % r != 0)) {
                    SET_INT_RESULT(2, l % r);
                    NEXT_OP(JSOP_SUB_LENGTH);
                }
            }
            if (JSVAL_IS_NUMBER(lval) && JSVAL_IS_NUMBER(rval) && op != JSOP_MOD) {
                jsdouble d1 = interp_number_of(lval), d2 = interp_number_of(rval);
                if (op != JSOP_DIV || (d2 != 0 && !JSDOUBLE_IS_NaN(d2))) {
                    SET_ARITH_RESULT(op == JSOP_SUB ? d1 - d2 : op == JSOP_MUL ? d1 * d2 : d1 / d2);
                    NEXT_OP_KEEP_FRESH(JSOP_SUB_LENGTH);
                }
            }
            jsdouble d1, d2;
            jsval v;
            SAVE_SP();
            CHECK(interp_number(cx, rval, &d2));
            CHECK(interp_number(cx, lval, &d1));
            CHECK(interp_arith(cx, op, d1, d2, &v));
            sp -= 2;
            PUSH_OPND(v);
            NEXT_OP(JSOP_SUB_LENGTH);
        }
        case JSOP_NOT: L_JSOP_NOT: {
            JSBool b;
            SAVE_SP();
            CHECK(interp_truth(cx, sp[-1], &b));
            sp--;
            PUSH_OPND(BOOLEAN_TO_JSVAL(!b));
            NEXT_OP(JSOP_NOT_LENGTH);
        }
        case JSOP_BITNOT: L_JSOP_BITNOT: {
            int32 i;
            SAVE_SP();
            CHECK(interp_int32(cx, sp[-1], &i));
            SET_INT_RESULT(1, ~i);
            NEXT_OP(JSOP_BITNOT_LENGTH);
        }
        case JSOP_NEG: L_JSOP_NEG:
        case JSOP_POS: L_JSOP_POS: {
            jsval v = sp[-1];
            if (JSVAL_IS_INT(v) && (op == JSOP_POS || v != JSVAL_ZERO)) {
                sp--;
                PUSH_OPND(op == JSOP_POS ? v : INT_TO_JSVAL(-JSVAL_TO_INT(v)));
                NEXT_OP(JSOP_NEG_LENGTH);
            }
            jsdouble d;
            SAVE_SP();
            CHECK(interp_number(cx, v, &d));
            SET_NUMBER_RESULT(1, op == JSOP_NEG ? -d : d);
            NEXT_OP(JSOP_NEG_LENGTH);
        }
        case JSOP_TYPEOF: L_JSOP_TYPEOF: {
            SAVE_PC();
            JSType type = JS_TypeOfValue(cx, sp[-1]);
            sp--;
            PUSH_OPND(ATOM_KEY(rt->atomState.typeAtoms[type]));
            NEXT_OP(JSOP_TYPEOF_LENGTH);
        }
        case JSOP_VOID: L_JSOP_VOID:
            sp--;
            PUSH_OPND(JSVAL_VOID);
            NEXT_OP(JSOP_VOID_LENGTH);
        case JSOP_EQ: L_JSOP_EQ:
        case JSOP_NE: L_JSOP_NE: {
            JSBool eq;
            if (JSVAL_IS_INT(sp[-2]) && JSVAL_IS_INT(sp[-1])) {
                eq = sp[-2] == sp[-1];
            } else {
                SAVE_SP();
                CHECK(interp_loose_equal(cx, sp, &eq));
            }
            sp -= 2;
            PUSH_OPND(BOOLEAN_TO_JSVAL(eq == (op == JSOP_EQ)));
            NEXT_OP(JSOP_EQ_LENGTH);
        }
        case JSOP_NEW_EQ: L_JSOP_NEW_EQ:
        case JSOP_NEW_NE: L_JSOP_NEW_NE: {
            JSBool eq = interp_strict_equal(sp[-2], sp[-1]);
            sp -= 2;
            PUSH_OPND(BOOLEAN_TO_JSVAL(eq == (op == JSOP_NEW_EQ)));
            NEXT_OP(JSOP_NEW_EQ_LENGTH);
        }
        case JSOP_LT: L_JSOP_LT:
        case JSOP_LE: L_JSOP_LE:
        case JSOP_GT: L_JSOP_GT:
        case JSOP_GE: L_JSOP_GE: {
            JSBool b;
            jsval lval = sp[-2], rval = sp[-1];
            if (JSVAL_IS_INT(lval) && JSVAL_IS_INT(rval)) {
                jsint l = JSVAL_TO_INT(lval), r = JSVAL_TO_INT(rval);
                b = op == JSOP_LT ? l < r : op == JSOP_LE ? l <= r : op == JSOP_GT ? l > r : l >= r;
            } else {
                SAVE_SP();
                CHECK(interp_compare(cx, op, sp, &b));
            }
            sp -= 2;
            PUSH_OPND(BOOLEAN_TO_JSVAL(b));
            NEXT_OP(JSOP_LT_LENGTH);
        }

        /* Names. */
        case JSOP_NAME: L_JSOP_NAME: {
            jsval v;
            {
                JSObject *holder;
                JSScopeProperty *sprop = interp_memo_property(rt, fp, pc, &holder);
                if (sprop && sprop->getter == JS_PropertyStub) {
                    obj = holder;
                    v = OBJ_GET_SLOT(obj, sprop->slot);
                    PUSH_OPND(v);
                    NEXT_OP(JSOP_NAME_LENGTH);
                }
            }
            JSAtom *atom = script->atomMap.vector[GET_ATOM_INDEX(pc)];
            jsid id = ATOM_TO_JSID(atom);
            JSObject *obj2;
            JSProperty *prop;
            SAVE_SP();
            prop = (JSProperty *)interp_closure_parent_property(cx, fp, atom);
            if (prop)
                obj = obj2 = fp->scopeChain;
            else
                CHECK(js_FindProperty(cx, id, &obj, &obj2, &prop));
            if (!prop) {
                /* typeof lets an undeclared name through. */
                jsbytecode *next = pc + JSOP_NAME_LENGTH;
                while (next < endpc && *next == JSOP_NOP)
                    next++;
                if (next < endpc && *next == JSOP_TYPEOF) {
                    PUSH_OPND(JSVAL_VOID);
                    NEXT_OP(JSOP_NAME_LENGTH);
                }
                js_ReportIsNotDefined(cx, JS_GetStringBytes(ATOM_TO_STRING(atom)));
                FAIL();
            }
            if (OBJ_IS_NATIVE(obj) && OBJ_IS_NATIVE(obj2) &&
                interp_getter_is_idle((JSScopeProperty *)prop, obj)) {
                /* The getter does nothing: the slot is the value, and
                 * nothing can destroy the property while it is read. */
                v = OBJ_GET_SLOT(obj2, ((JSScopeProperty *)prop)->slot);
            } else if (OBJ_IS_NATIVE(obj) && OBJ_IS_NATIVE(obj2)) {
                JSScopeProperty *sprop = (JSScopeProperty *)prop;
                JSScope *scope = OBJ_SCOPE(obj2);
                js_HoldScopeProperty(cx, scope, sprop);
                v = OBJ_GET_SLOT(obj2, sprop->slot);
                JSBool got = sprop->getter(cx, obj, sprop->id, &v);
                if (got && sprop->symbols)
                    OBJ_SET_SLOT(obj2, sprop->slot, v);
                js_DropScopeProperty(cx, scope, sprop);
                CHECK(got);
            } else {
                OBJ_DROP_PROPERTY(cx, obj2, prop);
                CHECK(OBJ_GET_PROPERTY(cx, obj, id, &v));
            }
            PUSH_OPND(v);
            NEXT_OP(JSOP_NAME_LENGTH);
        }
        case JSOP_BINDNAME: L_JSOP_BINDNAME:
        case JSOP_SETNAME: L_JSOP_SETNAME: {
            JSObject *holder;
            JSScopeProperty *sprop = interp_memo_property(rt, fp, pc, &holder);
            if (sprop) {
                obj = holder;  /* js_FindVariable's answer then */
                if (op == JSOP_BINDNAME) {
                    PUSH_OPND(OBJECT_TO_JSVAL(obj));
                    NEXT_OP(JSOP_BINDNAME_LENGTH);
                }
                jsval v = sp[-1];
                if (interp_plain_slot_write(rt, obj, sprop, v)) {
                    sp--;
                    PUSH_OPND(v);
                    NEXT_OP(JSOP_SETNAME_LENGTH);
                }
            }
            JSAtom *atom = script->atomMap.vector[GET_ATOM_INDEX(pc)];
            jsid id = ATOM_TO_JSID(atom);
            SAVE_SP();
            if (sprop) {
                /* obj is the holder: a setter or an attribute takes the set
                 * operation. */
            } else if (interp_closure_parent_property(cx, fp, atom)) {
                obj = fp->scopeChain;
            } else {
                JSObject *obj2;
                JSProperty *prop;
                CHECK(js_FindVariable(cx, id, &obj, &obj2, &prop));
                if (prop)
                    OBJ_DROP_PROPERTY(cx, obj2, prop);
                if (!obj) {
                    js_ReportIsNotDefined(cx, JS_GetStringBytes(ATOM_TO_STRING(atom)));
                    FAIL();
                }
            }
            if (op == JSOP_BINDNAME) {
                PUSH_OPND(OBJECT_TO_JSVAL(obj));
                NEXT_OP(JSOP_BINDNAME_LENGTH);
            }
            jsval v = sp[-1];
            CHECK(interp_cached_write(cx, obj, id, &v));
            sp--;
            PUSH_OPND(v);
            NEXT_OP(JSOP_SETNAME_LENGTH);
        }
        case JSOP_SETNAME2: L_JSOP_SETNAME2: {
            /* The object BINDNAME found: its property through the
             * instruction's memo, else the cache. */
            obj = JSVAL_TO_OBJECT(sp[-2]);
            jsval v = sp[-1];
            JSScopeProperty *sprop = interp_bound_property(rt, pc, obj, script);
            if (!sprop || !interp_plain_slot_write(rt, obj, sprop, v)) {
                SAVE_SP();
                CHECK(interp_cached_write(cx, obj, ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]), &v));
            }
            sp -= 2;
            PUSH_OPND(v);
            NEXT_OP(JSOP_SETNAME2_LENGTH);
        }
        case JSOP_SETPROP: L_JSOP_SETPROP: {
            jsid id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            SAVE_SP();
            if (op == JSOP_SETNAME2)
                obj = JSVAL_TO_OBJECT(sp[-2]);
            else
                CHECK(obj = interp_base_object(cx, fp, &sp[-2]));
            jsval v = sp[-1];
            CHECK(interp_property_write(cx, obj, id, pc, &v));
            sp -= 2;
            PUSH_OPND(v);
            NEXT_OP(JSOP_SETPROP_LENGTH);
        }

        /* Properties and elements. */
        case JSOP_GETPROP: L_JSOP_GETPROP: {
            jsid id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            SAVE_SP();
            jsval v;
            if (JSVAL_IS_STRING(sp[-1]) && !interp_calls_next(pc + JSOP_GETPROP_LENGTH, endpc)) {
                /* No call takes the String object as its this. */
                JSBool done;
                CHECK(interp_string_length(cx, sp[-1], id, &v, &done));
                if (done) {
                    sp[-1] = v;
                    NEXT_OP(JSOP_GETPROP_LENGTH);
                }
            }
            if (JSVAL_IS_STRING(sp[-1]) && !rt->interruptHandler &&
                interp_calls_next(pc + JSOP_GETPROP_LENGTH, endpc)) {
                /* A String method called on a primitive string: the
                 * string is its this, with no String object made. */
                JSBool found;
                CHECK(js_StringPrimitiveMethod(cx, id, &v, &found));
                if (found) {
                    jsval str = sp[-1];
                    sp--;
                    PUSH_OPND(v);
                    pc = interp_past_nops(pc + JSOP_GETPROP_LENGTH, endpc);
                    PUSH_OPND(str);
                    obj = NULL;
                    NEXT_OP(JSOP_PUSHOBJ_LENGTH);
                }
            }
            CHECK(obj = interp_base_object(cx, fp, &sp[-1]));
            CHECK(js_GetPropertyCached(cx, obj, id, &v));
            sp--;
            PUSH_OPND(v);
            NEXT_OP(JSOP_GETPROP_LENGTH);
        }
        case JSOP_GETELEM: L_JSOP_GETELEM: {
            jsval v;
            if (!JSVAL_IS_PRIMITIVE(sp[-2]) && JSVAL_IS_INT(sp[-1])) {
                /* An object and an integer: the integer is its own id, so no
                 * atom is made or kept. */
                obj = JSVAL_TO_OBJECT(sp[-2]);
                jsval *element = OBJ_IS_NATIVE(obj) ? js_RunElement(OBJ_SCOPE(obj), (jsid)sp[-1])
                                                    : NULL;
                if (element) {
                    v = *element;
                    sp -= 2;
                    PUSH_OPND(v);
                    NEXT_OP(JSOP_GETELEM_LENGTH);
                }
                SAVE_SP();
                CHECK(js_GetPropertyCached(cx, obj, (jsid)sp[-1], &v));
            } else {
                jsid id;
                InterpKeepAtoms keep(rt);
                SAVE_SP();
                CHECK(obj = interp_base_object(cx, fp, &sp[-2]));
                CHECK(interp_element_id(cx, keep, sp[-1], &id));
                CHECK(js_GetPropertyCached(cx, obj, id, &v));
            }
            sp -= 2;
            PUSH_OPND(v);
            NEXT_OP(JSOP_GETELEM_LENGTH);
        }
        case JSOP_SETELEM: L_JSOP_SETELEM: {
            jsval v = sp[-1];
            if (!JSVAL_IS_PRIMITIVE(sp[-3]) && JSVAL_IS_INT(sp[-2])) {
                obj = JSVAL_TO_OBJECT(sp[-3]);
                /* An element of the object's own run is written as a cached
                 * property is: it is never read-only or assigned. */
                JSScope *scope = OBJ_SCOPE(obj);
                jsval *element = OBJ_IS_NATIVE(obj) && scope->object == obj
                                     ? js_RunElement(scope, (jsid)sp[-2])
                                     : NULL;
                if (element) {
                    *element = v;
                    rt->gcPoke = JS_TRUE;
                    sp -= 3;
                    PUSH_OPND(v);
                    NEXT_OP(JSOP_SETELEM_LENGTH);
                }
                SAVE_SP();
                /* A new element at the run's end, as the set operation
                 * would write it, without its searches. */
                JSBool appended = JS_FALSE;
                if (OBJ_GET_CLASS(obj) == &js_ArrayClass)
                    CHECK(js_ArrayAppendRunElement(cx, obj, (jsid)sp[-2], v, &appended));
                if (!appended)
                    CHECK(interp_cached_write(cx, obj, (jsid)sp[-2], &v));
            } else {
                jsid id;
                InterpKeepAtoms keep(rt);
                SAVE_SP();
                CHECK(obj = interp_base_object(cx, fp, &sp[-3]));
                CHECK(interp_element_id(cx, keep, sp[-2], &id));
                CHECK(interp_cached_write(cx, obj, id, &v));
            }
            sp -= 3;
            PUSH_OPND(v);
            NEXT_OP(JSOP_SETELEM_LENGTH);
        }
        case JSOP_PUSHOBJ: L_JSOP_PUSHOBJ:
            /* The register may still hold the scope chain's head. */
            if (obj == &interp_unmade_call_object) {
                SAVE_SP();
                CHECK(obj = js_FrameCallObject(cx, fp, NULL, NULL));
            } else if (obj == fp->callObject) {
                fp->callObjectState &= (uint8)~FRAME_CALL_HIDDEN;
            }
            PUSH_OPND(OBJECT_TO_JSVAL(obj));
            NEXT_OP(JSOP_PUSHOBJ_LENGTH);
        case JSOP_DELNAME: L_JSOP_DELNAME: {
            jsid id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            JSObject *obj2;
            JSProperty *prop;
            SAVE_SP();
            CHECK(js_FindProperty(cx, id, &obj, &obj2, &prop));
            jsval v = JSVAL_TRUE;
            if (prop) {
                OBJ_DROP_PROPERTY(cx, obj2, prop);
                CHECK(OBJ_DELETE_PROPERTY(cx, obj, id, &v));
            }
            PUSH_OPND(v);
            NEXT_OP(JSOP_DELNAME_LENGTH);
        }
        case JSOP_DELPROP: L_JSOP_DELPROP:
        case JSOP_DELELEM: L_JSOP_DELELEM: {
            uintn n = op == JSOP_DELPROP ? 1 : 2;
            jsid id;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            CHECK(obj = interp_base_object(cx, fp, &sp[-(ptrdiff_t)n]));
            if (op == JSOP_DELPROP)
                id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            else
                CHECK(interp_element_id(cx, keep, sp[-1], &id));
            jsval v = JSVAL_TRUE;
            CHECK(OBJ_DELETE_PROPERTY(cx, obj, id, &v));
            sp -= n;
            PUSH_OPND(v);
            break;
        }
        case JSOP_IN: L_JSOP_IN: {
            jsid id;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            CHECK(obj = interp_base_object(cx, fp, &sp[-1]));
            CHECK(interp_element_id(cx, keep, sp[-2], &id));
            JSObject *obj2;
            JSProperty *prop;
            CHECK(OBJ_LOOKUP_PROPERTY(cx, obj, id, &obj2, &prop));
            if (prop)
                OBJ_DROP_PROPERTY(cx, obj2, prop);
            sp -= 2;
            PUSH_OPND(BOOLEAN_TO_JSVAL(prop != NULL));
            break;
        }
        case JSOP_TOOBJECT: L_JSOP_TOOBJECT: {
            SAVE_SP();
            CHECK(js_ValueToObject(cx, sp[-1], &obj));
            sp[-1] = OBJECT_TO_JSVAL(obj);
            NEXT_OP(JSOP_TOOBJECT_LENGTH);
        }

        /* Increments and decrements of names, properties and elements. */
        case JSOP_INCNAME: L_JSOP_INCNAME:
        case JSOP_DECNAME: L_JSOP_DECNAME:
        case JSOP_NAMEINC: L_JSOP_NAMEINC:
        case JSOP_NAMEDEC: L_JSOP_NAMEDEC:
        case JSOP_INCPROP: L_JSOP_INCPROP:
        case JSOP_DECPROP: L_JSOP_DECPROP:
        case JSOP_PROPINC: L_JSOP_PROPINC:
        case JSOP_PROPDEC: L_JSOP_PROPDEC:
        case JSOP_INCELEM: L_JSOP_INCELEM:
        case JSOP_DECELEM: L_JSOP_DECELEM:
        case JSOP_ELEMINC: L_JSOP_ELEMINC:
        case JSOP_ELEMDEC: L_JSOP_ELEMDEC: {
            uint32 format = js_OpcodeInfoTable[op].format;
            uint32 mode = format & OPFMT_MODEMASK;
            uintn n = mode == OPFMT_NAME ? 0 : mode == OPFMT_PROP ? 1 : 2;
            if (mode == OPFMT_NAME) {
                /* A name the scope chain's head (or, past a head known to
                 * lack it, its parent) holds with the stub getter and
                 * setter, stepped as an integer that stays one: the slot is
                 * read and written as the search, get and set would. */
                JSObject *holder;
                JSScopeProperty *sprop = interp_memo_property(rt, fp, pc, &holder);
                if (sprop && sprop->getter == JS_PropertyStub &&
                    sprop->setter == JS_PropertyStub &&
                    !(sprop->attrs & (JSPROP_READONLY | JSPROP_ASSIGNHACK))) {
                    obj = holder;
                    jsval v = OBJ_GET_SLOT(obj, sprop->slot);
                    JSBool inc = (format & OPFMT_INC) != 0;
                    if (JSVAL_IS_INT(v) && v != INT_TO_JSVAL(inc ? JSVAL_INT_MAX : JSVAL_INT_MIN)) {
                        jsval newv = inc ? v + 2 : v - 2;
                        rt->gcPoke = JS_TRUE;
                        OBJ_SET_SLOT(obj, sprop->slot, newv);
                        PUSH_OPND((format & OPFMT_POST) ? v : newv);
                        NEXT_OP(JSOP_INCNAME_LENGTH);
                    }
                }
            }
            jsid id;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            if (mode == OPFMT_NAME) {
                JSAtom *atom = script->atomMap.vector[GET_ATOM_INDEX(pc)];
                id = ATOM_TO_JSID(atom);
                JSObject *obj2;
                JSProperty *prop;
                CHECK(js_FindProperty(cx, id, &obj, &obj2, &prop));
                if (!prop) {
                    js_ReportIsNotDefined(cx, JS_GetStringBytes(ATOM_TO_STRING(atom)));
                    FAIL();
                }
                OBJ_DROP_PROPERTY(cx, obj2, prop);
            } else {
                CHECK(obj = interp_base_object(cx, fp, &sp[-(ptrdiff_t)n]));
                if (mode == OPFMT_PROP)
                    id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
                else
                    CHECK(interp_element_id(cx, keep, sp[-1], &id));
            }
            jsval v, newv;
            CHECK(js_GetPropertyCached(cx, obj, id, &v));
            JSBool inc = (format & OPFMT_INC) != 0;
            JSBool post = (format & OPFMT_POST) != 0;
            jsdouble d;
            if (JSVAL_IS_INT(v) && v != INT_TO_JSVAL(inc ? JSVAL_INT_MAX : JSVAL_INT_MIN)) {
                newv = inc ? v + 2 : v - 2;  /* one up or down in the integer encoding */
                CHECK(interp_cached_write(cx, obj, id, &newv));
                sp -= n;
                PUSH_OPND(post ? v : newv);
                break;
            }
            CHECK(interp_number(cx, v, &d));
            CHECK(interp_number_value(cx, inc ? d + 1 : d - 1, &newv));
            CHECK(interp_cached_write(cx, obj, id, &newv));
            if (post) {
                SET_NUMBER_RESULT(n, d);
            } else {
                sp -= n;
                PUSH_OPND(newv);
            }
            break;
        }

        /* Arguments and variables. */
        case JSOP_GETARG: L_JSOP_GETARG:
            obj = NULL;
            PUSH_OPND(fp->argv[GET_ARGNO(pc)]);
            NEXT_OP_KEEP_FRESH(JSOP_GETARG_LENGTH);
        case JSOP_SETARG: L_JSOP_SETARG:
            obj = NULL;
            fp->argv[GET_ARGNO(pc)] = sp[-1];
            rt->gcPoke = JS_TRUE;
            NEXT_OP(JSOP_SETARG_LENGTH);
        case JSOP_GETVAR: L_JSOP_GETVAR:
            obj = NULL;
            PUSH_OPND(fp->vars[GET_VARNO(pc)]);
            NEXT_OP_KEEP_FRESH(JSOP_GETVAR_LENGTH);
        case JSOP_SETVAR: L_JSOP_SETVAR:
            obj = NULL;
            fp->vars[GET_VARNO(pc)] = sp[-1];
            rt->gcPoke = JS_TRUE;
            NEXT_OP(JSOP_SETVAR_LENGTH);
        /* Each opcode of an argument or variable stepped by one has its own
         * handler for an integer that stays one; every other value takes the
         * shared way below. */
#define INTERP_SLOT_STEP(OP, SLOT, INC, POST)                                  \
        case OP: L_##OP: {                                                     \
            jsval *slot = &(SLOT);                                             \
            jsval v = *slot;                                                   \
            if (JSVAL_IS_INT(v) && v != INT_TO_JSVAL((INC) ? JSVAL_INT_MAX : JSVAL_INT_MIN)) { \
                *slot = (INC) ? v + 2 : v - 2;                                 \
                PUSH_OPND((POST) ? v : *slot);                                 \
                NEXT_OP(OP##_LENGTH);                                          \
            }                                                                  \
            goto slot_step;                                                    \
        }
        INTERP_SLOT_STEP(JSOP_INCARG, fp->argv[GET_ARGNO(pc)], 1, 0)
        INTERP_SLOT_STEP(JSOP_DECARG, fp->argv[GET_ARGNO(pc)], 0, 0)
        INTERP_SLOT_STEP(JSOP_ARGINC, fp->argv[GET_ARGNO(pc)], 1, 1)
        INTERP_SLOT_STEP(JSOP_ARGDEC, fp->argv[GET_ARGNO(pc)], 0, 1)
        INTERP_SLOT_STEP(JSOP_INCVAR, fp->vars[GET_VARNO(pc)], 1, 0)
        INTERP_SLOT_STEP(JSOP_DECVAR, fp->vars[GET_VARNO(pc)], 0, 0)
        INTERP_SLOT_STEP(JSOP_VARINC, fp->vars[GET_VARNO(pc)], 1, 1)
        INTERP_SLOT_STEP(JSOP_VARDEC, fp->vars[GET_VARNO(pc)], 0, 1)
#undef INTERP_SLOT_STEP
        slot_step: {
            uint32 format = js_OpcodeInfoTable[op].format;
            jsval *slot = (format & OPFMT_KINDMASK) == OPFMT_ARGSLOT ? &fp->argv[GET_ARGNO(pc)]
                                                                     : &fp->vars[GET_VARNO(pc)];
            JSBool inc = (format & OPFMT_INC) != 0;
            JSBool post = (format & OPFMT_POST) != 0;
            jsval v = *slot;
            jsdouble d;
            SAVE_SP();
            CHECK(interp_number(cx, v, &d));
            CHECK(interp_number_value(cx, inc ? d + 1 : d - 1, slot));
            if (post) {
                SET_NUMBER_RESULT(0, d);
            } else {
                PUSH_OPND(*slot);
            }
            NEXT_OP(JSOP_INCARG_LENGTH);
        }

        /* Calls, construction, scopes and functions. */
        case JSOP_CALL: L_JSOP_CALL:
            SAVE_SP();
            ok = js_Invoke(cx, GET_ARGC(pc), JS_FALSE);
            RESTORE_SP();
            obj = NULL;
            if (!ok)
                goto out;
            /* The result is the call's: an error naming it must not name
             * the callee's expression. */
            sp[-1 - depth] = (jsval)(prword)pc;
            NEXT_OP(JSOP_CALL_LENGTH);
        case JSOP_NEW: L_JSOP_NEW: {
            uintn argc = GET_ARGC(pc);
            SAVE_PC();
            ok = interp_construct(cx, fp, sp, argc);
            RESTORE_SP();
            if (!ok)
                goto out;
            sp[-1 - depth] = (jsval)(prword)pc;
            obj = JSVAL_TO_OBJECT(sp[-1]);
            NEXT_OP(JSOP_NEW_LENGTH);
        }
        case JSOP_ENTERWITH: L_JSOP_ENTERWITH: {
            SAVE_SP();
            CHECK(obj = interp_base_object(cx, fp, &sp[-1]));
            CHECK(js_FrameScopeChain(cx, fp));
            js_ExposeCallObjects(cx, fp->scopeChain);
            JSObject *withobj = js_NewObject(cx, &js_WithClass, obj, fp->scopeChain);
            CHECK(withobj);
            fp->scopeChain = withobj;
            sp--;
            PUSH_OPND(OBJECT_TO_JSVAL(withobj));
            NEXT_OP(JSOP_ENTERWITH_LENGTH);
        }
        case JSOP_LEAVEWITH: L_JSOP_LEAVEWITH: {
            JSObject *withobj = JSVAL_TO_OBJECT(POP_OPND());
            fp->scopeChain = OBJ_GET_PARENT(withobj);
            NEXT_OP(JSOP_LEAVEWITH_LENGTH);
        }
        case JSOP_CLOSURE: L_JSOP_CLOSURE: {
            JSFunction *varfun;
            SAVE_SP();
            JSObject *varobj = js_FindVariableScope(cx, &varfun);
            CHECK(varobj);
            JSObject *target = varobj;
            if (varobj != fp->scopeChain) {
                target = fp->scopeChain;
                while (OBJ_GET_CLASS(target) == &js_WithClass && OBJ_GET_PROTO(target))
                    target = OBJ_GET_PROTO(target);
            }
            JSObject *funobj = ATOM_TO_OBJECT(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, funobj);
            js_ExposeCallObjects(cx, fp->scopeChain);
            JSObject *closure = js_ConstructObject(cx, &js_ClosureClass, funobj, fp->scopeChain);
            CHECK(closure);
            if (fun && fun->atom &&
                !OBJ_DEFINE_PROPERTY(cx, target, ATOM_TO_JSID(fun->atom),
                                     OBJECT_TO_JSVAL(closure), NULL, NULL, JSPROP_ENUMERATE,
                                     NULL)) {
                cx->newborn[GCX_OBJECT] = NULL;
                FAIL();
            }
            obj = varobj;
            PUSH_OPND(OBJECT_TO_JSVAL(closure));
            NEXT_OP(JSOP_CLOSURE_LENGTH);
        }

        /* Iteration, initialisers, sharp variables, import and export
         * (jsiter.h).  A for-in step takes its target first, then works on
         * the state slot below its operands; the operands stay on the
         * stack, rooted, until the step is done. */
        case JSOP_FORNAME: L_JSOP_FORNAME:
        case JSOP_FORPROP: L_JSOP_FORPROP:
        case JSOP_FORELEM: L_JSOP_FORELEM:
        case JSOP_FORNAME2: L_JSOP_FORNAME2:
        case JSOP_FORPROP2: L_JSOP_FORPROP2:
        case JSOP_FORELEM2: L_JSOP_FORELEM2: {
            uint32 format = js_OpcodeInfoTable[op].format;
            JSBool keepsObject = (format & OPFMT_KEEP) != 0;
            jsval *vp = keepsObject ? sp : sp - 1;
            jsval base;
            jsid id;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            switch (format & OPFMT_MODEMASK) {
            case OPFMT_NAME: {
                JSAtom *atom = script->atomMap.vector[GET_ATOM_INDEX(pc)];
                id = ATOM_TO_JSID(atom);
                JSObject *obj2;
                JSProperty *prop = NULL;
                if (interp_head_property(rt, fp, atom))
                    obj = fp->scopeChain;  /* js_FindVariable's answer then */
                else
                    CHECK(js_FindVariable(cx, id, &obj, &obj2, &prop));
                if (prop)
                    OBJ_DROP_PROPERTY(cx, obj2, prop);
                base = OBJECT_TO_JSVAL(obj);
                break;
            }
            case OPFMT_PROP:
                id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
                base = *--vp;
                break;
            default:
                vp -= 2;
                CHECK(interp_element_id(cx, keep, vp[1], &id));
                base = vp[0];
                break;
            }
            jsval iterval = keepsObject ? vp[-1] : sp[-1];
            jsval *statep = keepsObject ? &vp[-2] : &vp[-1];
            JSBool found;
            jsval v;
            CHECK(js_ForInStep(cx, statep, iterval, !keepsObject, base, &obj, &v, &found));
            if (found)
                CHECK(interp_cached_write(cx, obj, id, &v));
            sp = vp;
            PUSH_OPND(BOOLEAN_TO_JSVAL(found));
            break;
        }
        case JSOP_NEWINIT: L_JSOP_NEWINIT:
            fp->sharpDepth++;
            SAVE_PC();
            ok = interp_construct(cx, fp, sp, 0);
            RESTORE_SP();
            if (!ok)
                goto out;
            obj = JSVAL_TO_OBJECT(sp[-1]);
            NEXT_OP(JSOP_NEWINIT_LENGTH);
        case JSOP_ENDINIT: L_JSOP_ENDINIT:
            if (--fp->sharpDepth == 0)
                fp->sharpArray = NULL;
            NEXT_OP(JSOP_ENDINIT_LENGTH);
        case JSOP_INITPROP: L_JSOP_INITPROP:
        case JSOP_INITELEM: L_JSOP_INITELEM: {
            uintn n = op == JSOP_INITPROP ? 1 : 2;
            jsid id;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            if (op == JSOP_INITPROP)
                id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            else
                CHECK(interp_element_id(cx, keep, sp[-2], &id));
            obj = JSVAL_TO_OBJECT(sp[-1 - (ptrdiff_t)n]);
            jsval v = sp[-1];
            CHECK(OBJ_SET_PROPERTY(cx, obj, id, &v));
            sp -= n;
            break;
        }
        case JSOP_DEFSHARP: L_JSOP_DEFSHARP:
            SAVE_SP();
            CHECK(js_DefineSharp(cx, fp, GET_UINT16(pc), sp[-1]));
            obj = fp->sharpArray;
            NEXT_OP(JSOP_DEFSHARP_LENGTH);
        case JSOP_USESHARP: L_JSOP_USESHARP: {
            jsval v;
            SAVE_SP();
            CHECK(js_UseSharp(cx, fp, GET_UINT16(pc), &v));
            obj = fp->sharpArray;
            PUSH_OPND(v);
            NEXT_OP(JSOP_USESHARP_LENGTH);
        }
        case JSOP_EXPORTALL: L_JSOP_EXPORTALL:
            SAVE_SP();
            CHECK(js_ExportAll(cx, &obj));
            NEXT_OP(JSOP_EXPORTALL_LENGTH);
        case JSOP_EXPORTNAME: L_JSOP_EXPORTNAME:
            SAVE_SP();
            CHECK(js_ExportName(cx, script->atomMap.vector[GET_ATOM_INDEX(pc)], &obj));
            NEXT_OP(JSOP_EXPORTNAME_LENGTH);
        case JSOP_IMPORTALL: L_JSOP_IMPORTALL:
        case JSOP_IMPORTPROP: L_JSOP_IMPORTPROP:
        case JSOP_IMPORTELEM: L_JSOP_IMPORTELEM: {
            uintn n = op == JSOP_IMPORTELEM ? 2 : 1;
            jsid id = JSVAL_VOID;
            InterpKeepAtoms keep(rt);
            SAVE_SP();
            CHECK(obj = interp_base_object(cx, fp, &sp[-(ptrdiff_t)n]));
            if (op == JSOP_IMPORTPROP)
                id = ATOM_TO_JSID(script->atomMap.vector[GET_ATOM_INDEX(pc)]);
            else if (op == JSOP_IMPORTELEM)
                CHECK(interp_element_id(cx, keep, sp[-1], &id));
            CHECK(js_ImportProperties(cx, obj, id));
            sp -= n;
            break;
        }

        /* The sentinel byte or a trap, reached by a step of 1 or 3 bytes: at
         * the code's end it ends the script with the frame's pc at the last
         * opcode run, as the compare with the end would; elsewhere the byte
         * is what it is. */
        at_end1:
            if (pc == endpc) {
                fp->pc = pc - 1;
                goto out;
            }
            goto do_hook;
        at_end3:
            if (pc == endpc) {
                fp->pc = pc - 3;
                goto out;
            }
            goto do_hook;
        case JSOP_THROW: L_JSOP_THROW:
        case JSOP_INSTANCEOF: L_JSOP_INSTANCEOF:
        default:
        unimplemented:
            SAVE_PC();
            JS_ReportError(cx, "unimplemented JavaScript bytecode %d", op);
            FAIL();
        }
        fresh = 0;
        pc += interp_lengths[op];
    }

out:
    if (base)
        *result = base[0];
    interp_free_stack(cx, mark);
    fp->sp = entrysp;
    cx->interpLevel--;
    return ok;
}
