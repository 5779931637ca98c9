/*
 * jsfun.cpp: function records, the Function, Arguments, Call and Closure
 * classes, and the Function constructor.
 */
#include "jsfun.h"

#include <string.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsdecomp.h"
#include "jsgc.h"
#include "jsindex.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsopcode.h"
#include "jsparse.h"
#include "jsscan.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstr.h"

#define ATOM_ID(cx, name) ATOM_TO_JSID((cx)->runtime->atomState.name)


static const char js_Function_str[] = "Function";
static const char js_arguments_str[] = "arguments";

/* The function object a frame runs: its callee slot when it has one. */
static JSObject *fun_frame_object(JSStackFrame *fp)
{
    if (fp->argv && !JSVAL_IS_PRIMITIVE(fp->argv[-2]))
        return JSVAL_TO_OBJECT(fp->argv[-2]);
    return fp->fun->object;
}

/* The private record, read from the slot as JS_GetPrivate reads it. */
static inline JSFunction *fun_of(JSContext *, JSObject *obj)
{
    return (JSFunction *)OBJ_GET_PRIVATE(obj);
}

/* The innermost frame running fun that is not a debugger evaluation. */
static JSStackFrame *fun_find_frame(JSContext *cx, JSFunction *fun)
{
    for (JSStackFrame *fp = cx->fp; fp; fp = fp->down) {
        if (fp->fun == fun && !fp->debuggerEval)
            return fp;
    }
    return NULL;
}

/* Records. */

JSFunction *js_NewFunction(JSContext *cx, JSObject *funobj, JSNative native, uintn nargs,
                           uintn flags, JSObject *parent, JSAtom *atom)
{
    JSFunction *fun = (JSFunction *)JS_malloc(cx, sizeof(JSFunction));
    if (!fun)
        return NULL;
    memset(fun, 0, sizeof *fun);
    if (funobj) {
        OBJ_SET_SLOT(funobj, JSSLOT_PARENT, OBJECT_TO_JSVAL(parent));
    } else {
        funobj = js_NewObject(cx, &js_FunctionClass, NULL, parent);
        if (!funobj) {
            JS_free(cx, fun);
            return NULL;
        }
    }
    if (!js_AttachFunctionObject(cx, fun, funobj)) {
        cx->newborn[GCX_OBJECT] = NULL;
        JS_free(cx, fun);
        return NULL;
    }
    fun->call = native;
    fun->nargs = (uint8)nargs;
    fun->flags = (uint8)(flags & JSFUN_FLAGS_MASK);
    fun->atom = atom;
    return fun;
}

JSBool js_AttachFunctionObject(JSContext *cx, JSFunction *fun, JSObject *obj)
{
    if (!fun->object)
        fun->object = obj;
    if (!JS_SetPrivate(cx, obj, fun))
        return JS_FALSE;
    fun->nrefs++;
    return JS_TRUE;
}

JSFunction *js_DefineFunctionProperty(JSContext *cx, JSObject *obj, JSAtom *atom,
                                      JSNative native, uint8 nargs, uintn flags)
{
    JSFunction *fun = js_NewFunction(cx, NULL, native, nargs, flags, obj, atom);
    if (!fun)
        return NULL;
    /* The function bits of the flags are no property attributes. */
    if (!OBJ_DEFINE_PROPERTY(cx, obj, ATOM_TO_JSID(atom), OBJECT_TO_JSVAL(fun->object), NULL,
                             NULL, flags & ~JSFUN_FLAGS_MASK, NULL))
        return NULL;
    return fun;
}

JSFunction *js_ConvertToFunction(JSContext *cx, jsval *vp, JSBool constructing)
{
    jsval v = *vp;
    if (!JSVAL_IS_PRIMITIVE(v)) {
        JSObject *obj = JSVAL_TO_OBJECT(v);
        if (OBJ_GET_CLASS(obj) != &js_FunctionClass) {
            if (!OBJ_DEFAULT_VALUE(cx, obj, JSTYPE_FUNCTION, &v))
                return NULL;
        }
        if (!JSVAL_IS_PRIMITIVE(v) && OBJ_GET_CLASS(JSVAL_TO_OBJECT(v)) == &js_FunctionClass)
            return fun_of(cx, JSVAL_TO_OBJECT(v));
    }
    js_ReportNotAFunction(cx, vp, constructing);
    return NULL;
}

void js_ReportNotAFunction(JSContext *cx, jsval *vp, JSBool constructing)
{
    /* The value stays rooted while the frame's stack is cut at its slot. */
    jsval v = *vp;
    JSBool rooted = js_AddRoot(cx, &v, "js_ReportNotAFunction");
    JSStackFrame *fp = cx->fp;
    jsval *sp = fp ? fp->sp : NULL;
    if (fp)
        fp->sp = vp;
    JSString *text = js_DecompileValueGenerator(cx, v, NULL);
    if (fp)
        fp->sp = sp;
    if (text) {
        JS_ReportError(cx, "%s is not a %s", JS_GetStringBytes(text),
                       constructing ? "constructor" : "function");
    }
    if (rooted)
        js_RemoveRoot(cx, &v);
}

/* The Function class. */

static JSBool fun_getProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSAtomState *atoms = &cx->runtime->atomState;
    jsint slot;
    if (JSVAL_IS_STRING(id)) {
        if (id == ATOM_KEY(atoms->arityAtom))
            slot = FUN_ARITY;
        else if (id == ATOM_KEY(atoms->lengthAtom))
            slot = FUN_LENGTH;
        else if (id == ATOM_KEY(atoms->callerAtom))
            slot = FUN_CALLER;
        else if (id == ATOM_KEY(atoms->nameAtom))
            slot = FUN_NAME;
        else
            return JS_TRUE;
    } else if (JSVAL_IS_INT(id)) {
        slot = JSVAL_TO_INT(id);
    } else {
        return JS_TRUE;
    }

    JSFunction *fun = fun_of(cx, obj);
    if (!fun)
        return JS_TRUE;
    JSStackFrame *fp = fun_find_frame(cx, fun);

    switch (slot) {
    case FUN_CALL:
        if (fp && fp->fun) {
            JSObject *callobj = js_FrameCallObject(cx, fp, NULL, NULL);
            if (!callobj)
                return JS_FALSE;
            *vp = OBJECT_TO_JSVAL(callobj);
        } else {
            *vp = JSVAL_NULL;
        }
        break;
    case FUN_NAME:
        if (fun->atom) {
            *vp = ATOM_KEY(fun->atom);
        } else {
            JSString *empty = js_GetEmptyString(cx);
            if (!empty)
                return JS_FALSE;
            *vp = STRING_TO_JSVAL(empty);
        }
        break;
    case FUN_ARITY:
        *vp = INT_TO_JSVAL(fun->nargs);
        break;
    case FUN_CALLER:
        if (fp && fp->down && fp->down->fun)
            *vp = OBJECT_TO_JSVAL(fun_frame_object(fp->down));
        else
            *vp = JSVAL_NULL;
        break;
    case FUN_LENGTH:
        if (JSVERSION_IS_1_X(cx->version) && fp)
            *vp = INT_TO_JSVAL(fp->argc);
        else
            *vp = INT_TO_JSVAL(fun->nargs);
        break;
    case FUN_ARGUMENTS:
        if (fp) {
            JSObject *argsobj = js_FrameArgumentsObject(cx, fp);
            if (!argsobj)
                return JS_FALSE;
            *vp = OBJECT_TO_JSVAL(argsobj);
        } else {
            *vp = JSVAL_NULL;
        }
        break;
    default:
        if (slot >= 0 && fp && slot < (jsint)fp->argc)
            *vp = fp->argv[slot];
        break;
    }
    return JS_TRUE;
}

static JSBool fun_setProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    if (id != INT_TO_JSVAL(FUN_ARGUMENTS))
        return JS_TRUE;
    JSFunction *fun = fun_of(cx, obj);
    for (JSStackFrame *fp = cx->fp; fp; fp = fp->down) {
        if (fp->fun == fun && fun && !fp->debuggerEval) {
            if (fp->pc && (js_OpcodeInfoTable[*fp->pc].format & OPFMT_SET)) {
                JSObject *callobj = js_FrameCallObject(cx, fp, NULL, NULL);
                if (!callobj)
                    return JS_FALSE;
                return js_SetProperty(cx, callobj, ATOM_ID(cx, argumentsAtom), vp);
            }
            break;
        }
        if (fp->script)
            break;
    }
    if (JSVERSION_IS_1_X(cx->version)) {
        JS_ReportError(cx, "%s is read-only", js_arguments_str);
        return JS_FALSE;
    }
    return fun_getProperty(cx, obj, id, vp);
}

/* Whether id names one of the properties the class reflects by name. */
static JSBool fun_is_reflected_name(JSContext *cx, jsval id)
{
    JSAtomState *atoms = &cx->runtime->atomState;
    return id == ATOM_KEY(atoms->arityAtom) || id == ATOM_KEY(atoms->lengthAtom) ||
           id == ATOM_KEY(atoms->callerAtom) || id == ATOM_KEY(atoms->nameAtom);
}

static JSBool fun_delProperty(JSContext *cx, JSObject *, jsval id, jsval *vp)
{
    if (JSVAL_IS_STRING(id) && fun_is_reflected_name(cx, id))
        *vp = JSVAL_FALSE;
    return JS_TRUE;
}

static JSBool fun_enumerate(JSContext *cx, JSObject *obj)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (!OBJ_IS_NATIVE(obj) || scope->object != obj)
        return JS_TRUE;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
        for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
            if (fun_is_reflected_name(cx, js_IdToValue(sym_id(sym))))
                sprop->attrs &= ~JSPROP_ENUMERATE;
        }
    }
    return JS_TRUE;
}

static JSBool fun_resolve(JSContext *cx, JSObject *obj, jsval id, uintn flags, JSObject **objp)
{
    JSFunction *fun = fun_of(cx, obj);
    if (!JSVAL_IS_STRING(id) || !fun || !fun->object ||
        (flags & (JSRESOLVE_QUALIFIED | JSRESOLVE_ASSIGNING)) ==
            (JSRESOLVE_QUALIFIED | JSRESOLVE_ASSIGNING))
        return JS_TRUE;
    if (!(flags & JSRESOLVE_QUALIFIED) && cx->fp && cx->fp->fun == fun && !cx->fp->callObject &&
        !(cx->fp->callObjectState & FRAME_CALL_UNMADE))
        return JS_TRUE;
    JSAtom *protoAtom = cx->runtime->atomState.classPrototypeAtom;
    if (id != ATOM_KEY(protoAtom))
        return JS_TRUE;

    /* A clone's prototype inherits from the prototype of its original. */
    JSObject *parentProto = NULL;
    if (obj != fun->object) {
        jsval pval;
        if (!OBJ_GET_PROPERTY(cx, fun->object, ATOM_TO_JSID(protoAtom), &pval))
            return JS_FALSE;
        if (!JSVAL_IS_PRIMITIVE(pval))
            parentProto = JSVAL_TO_OBJECT(pval);
    }
    JSClass *clasp = parentProto ? OBJ_GET_CLASS(parentProto) : &js_ObjectClass;
    JSObject *proto = js_NewObject(cx, clasp, parentProto, NULL);
    if (!proto)
        return JS_FALSE;
    if (!js_SetClassPrototype(cx, fun->object, proto, 0)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return JS_FALSE;
    }
    *objp = obj;
    return JS_TRUE;
}

/* A function is its own function value.  For every other hint the ECMA
 * versions ask its valueOf, as for any object, so a function with a
 * valueOf of its own converts by it (1 + f); the older versions go
 * straight to toString. */
static JSBool fun_convert(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    if (type == JSTYPE_FUNCTION)
        *vp = OBJECT_TO_JSVAL(obj);
    else if (JSVERSION_IS_ECMA(cx->version))
        js_CallValueOfQuietly(cx, obj, type, vp);
    return JS_TRUE;
}

static void fun_finalize(JSContext *cx, JSObject *obj)
{
    JSFunction *fun = fun_of(cx, obj);
    if (!fun)
        return;
    if (fun->object == obj)
        fun->object = NULL;
    if (--fun->nrefs == 0) {
        if (fun->script)
            js_DestroyScript(cx, fun->script);
        JS_free(cx, fun);
    }
}

JSClass js_FunctionClass = {
    js_Function_str, JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE, JS_PropertyStub,
    fun_delProperty, fun_getProperty, fun_setProperty, fun_enumerate,
    (JSResolveOp)(void (*)(void))fun_resolve, fun_convert, fun_finalize, NULL, NULL, NULL,
    NULL, NULL, NULL,
};

/* Function.prototype methods. */

static JSBool fun_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!OBJ_DEFAULT_VALUE(cx, obj, JSTYPE_FUNCTION, &argv[-1]))
        return JS_FALSE;
    jsval fval = argv[-1];
    if (JSVAL_IS_PRIMITIVE(fval) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(fval)) != &js_FunctionClass)
        return js_ObjectToString(cx, obj, argc, argv, rval);  /* no function */
    JSFunction *fun = fun_of(cx, JSVAL_TO_OBJECT(fval));
    if (!fun)
        return JS_TRUE;
    uint32 indent = 0;
    if (argc && !js_ValueToECMAUint32(cx, argv[0], &indent))
        return JS_FALSE;
    JSString *str = JS_DecompileFunction(cx, fun, (uintn)(indent & 0xFFFF));
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* Calls fval with thisobj and elements 0 .. argc - 1 of arrayobj as the
 * arguments, on a block above the running native's frame. */
static JSBool fun_apply_block(JSContext *cx, jsval fval, JSObject *thisobj, uintn argc,
                              JSObject *arrayobj, jsval *rval)
{
    void *mark;
    jsval *sp = js_AllocStack(cx, argc + 2, &mark);
    if (!sp)
        return JS_FALSE;
    JSStackFrame *fp = cx->fp;
    jsval *oldsp = fp->sp;
    sp[0] = fval;
    sp[1] = OBJECT_TO_JSVAL(thisobj);
    for (uintn i = 0; i < argc; i++)
        sp[2 + i] = JSVAL_VOID;
    fp->sp = sp + 2 + argc;  /* the fetched elements stay rooted */
    JSBool ok = JS_TRUE;
    for (uintn i = 0; i < argc && ok; i++)
        ok = JS_GetElement(cx, arrayobj, (jsint)i, &sp[2 + i]);
    if (ok) {
        ok = js_Invoke(cx, argc, JS_FALSE);
        *rval = fp->sp[-1];
    }
    fp->sp = oldsp;
    js_FreeStack(cx, mark);
    return ok;
}

static JSBool fun_call(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!OBJ_DEFAULT_VALUE(cx, obj, JSTYPE_FUNCTION, &argv[-1]))
        return JS_FALSE;
    jsval fval = argv[-1];
    JSObject *thisobj;
    if (argc == 0) {
        thisobj = JSVAL_IS_PRIMITIVE(fval) ? NULL : OBJ_GET_PARENT(JSVAL_TO_OBJECT(fval));
    } else {
        if (!js_ValueToObject(cx, argv[0], &thisobj))
            return JS_FALSE;
        argc--;
        argv++;
    }
    return js_CallFunctionValue(cx, thisobj, fval, argc, argv, rval);
}

/* Calls this bound to more than a 16-bit count of stack slots holds. */
#define FUN_APPLY_MAX_ARGS (0xFFFFu - 2)

static JSBool fun_apply(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    uint32 length;
    if (argc != 2 || JSVAL_IS_PRIMITIVE(argv[1]) ||
        !js_HasLengthProperty(cx, JSVAL_TO_OBJECT(argv[1]), &length))
        return fun_call(cx, obj, argc, argv, rval);
    if (!OBJ_DEFAULT_VALUE(cx, obj, JSTYPE_FUNCTION, &argv[-1]))
        return JS_FALSE;
    JSObject *thisobj;
    if (!js_ValueToObject(cx, argv[0], &thisobj))
        return JS_FALSE;
    if (length > FUN_APPLY_MAX_ARGS) {
        js_ReportStackOverflow(cx);
        return JS_FALSE;
    }
    return fun_apply_block(cx, argv[-1], thisobj, (uintn)length, JSVAL_TO_OBJECT(argv[1]),
                           rval);
}

/* The Function constructor. */

/* Makes name the next parameter of the function object; a name given
 * twice moves the earlier parameter to the integer name of its index. */
static JSBool fun_add_parameter(JSContext *cx, JSObject *obj, JSFunction *fun, JSAtom *atom)
{
    jsid id = ATOM_TO_JSID(atom);
    JSObject *pobj;
    JSProperty *prop;
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (prop) {
        JSScopeProperty *sprop = (JSScopeProperty *)prop;
        JSBool earlier = pobj == obj && OBJ_IS_NATIVE(obj) &&
                         sprop->getter == js_GetArgumentProperty;
        if (earlier) {
            JSScope *scope = OBJ_SCOPE(obj);
            jsid index = sprop->id;
            if (!scope->ops->add(cx, scope, index, sprop)) {
                OBJ_DROP_PROPERTY(cx, pobj, prop);
                return JS_FALSE;
            }
            scope->ops->remove(cx, scope, id);
            sprop->id = ATOM_KEY(atom);
            sprop->attrs = (sprop->attrs & ~JSPROP_TINYID) | JSPROP_ENUMERATE | JSPROP_PERMANENT;
        }
        OBJ_DROP_PROPERTY(cx, pobj, prop);
    }
    if (fun->nargs == 0xFF) {
        JS_ReportError(cx, "too many function arguments");
        return JS_FALSE;
    }
    if (!js_DefineProperty(cx, obj, id, JSVAL_VOID, js_GetArgumentProperty,
                           js_SetArgumentProperty, JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop))
        return JS_FALSE;
    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    sprop->id = INT_TO_JSVAL(fun->nargs);
    sprop->attrs |= JSPROP_TINYID;
    fun->nargs++;
    return JS_TRUE;
}

/* Scans the parameter list of the joined parameter strings. */
static JSBool fun_scan_parameters(JSContext *cx, JSObject *obj, JSFunction *fun,
                                  JSTokenStream *ts)
{
    JSTokenType tt = js_GetToken(cx, ts);
    if (tt == TokEof)
        return JS_TRUE;
    for (;;) {
        if (tt != TokName) {
            if (tt != TokError)
                JS_ReportError(cx, "missing formal parameter");
            return JS_FALSE;
        }
        if (!fun_add_parameter(cx, obj, fun, ts->token.u.s.atom))
            return JS_FALSE;
        tt = js_GetToken(cx, ts);
        if (tt == TokEof)
            return JS_TRUE;
        if (tt == TokComma)
            tt = js_GetToken(cx, ts);
    }
}

/* The parameter strings argv[0 .. n-1] (converted in their slots) joined
 * by commas into one new buffer. */
static jschar *fun_join_parameters(JSContext *cx, uintn n, jsval *argv, uint32 *lengthp)
{
    uint32 length = n - 1;
    for (uintn i = 0; i < n; i++) {
        JSString *str = js_ValueToString(cx, argv[i]);
        if (!str)
            return NULL;
        argv[i] = STRING_TO_JSVAL(str);
        length += str->length;
    }
    jschar *chars = (jschar *)js_malloc(cx, (length + 1) * sizeof(jschar));
    if (!chars)
        return NULL;
    jschar *cp = chars;
    for (uintn i = 0; i < n; i++) {
        JSString *str = JSVAL_TO_STRING(argv[i]);
        if (i)
            *cp++ = ',';
        memcpy(cp, str->chars, str->length * sizeof(jschar));
        cp += str->length;
    }
    *cp = 0;
    *lengthp = length;
    return chars;
}

static JSBool Function(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (cx->fp && !cx->fp->constructing) {
        obj = js_NewObject(cx, &js_FunctionClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
        *rval = OBJECT_TO_JSVAL(obj);
    }
    if (fun_of(cx, obj))
        return JS_TRUE;

    JSObject *parent = OBJ_GET_PARENT(JSVAL_TO_OBJECT(argv[-2]));
    JSAtom *atom = JSVERSION_IS_1_X(cx->version) ? NULL : cx->runtime->atomState.anonymousAtom;
    JSFunction *fun = js_NewFunction(cx, obj, NULL, 0, 0, parent, atom);
    if (!fun)
        return JS_FALSE;

    JSSourceOrigin origin = js_FrameSourceOrigin(cx->fp ? cx->fp->down : NULL);
    if (argc > 1) {
        uint32 length;
        jschar *chars = fun_join_parameters(cx, argc - 1, argv, &length);
        if (!chars)
            return JS_FALSE;
        void *mark = PR_ARENA_MARK(&cx->tempPool);
        JSTokenStream *ts = js_NewTokenStream(cx, chars, length, origin.filename, origin.lineno,
                                              origin.principals);
        JSBool ok = ts && fun_scan_parameters(cx, obj, fun, ts);
        if (ts && !js_CloseTokenStream(cx, ts))
            ok = JS_FALSE;
        PR_ARENA_RELEASE(&cx->tempPool, (char *)mark);
        JS_free(cx, chars);
        if (!ok)
            return JS_FALSE;
    }

    JSString *body;
    if (argc) {
        body = js_ValueToString(cx, argv[argc - 1]);
        if (!body)
            return JS_FALSE;
        argv[argc - 1] = STRING_TO_JSVAL(body);
    } else {
        body = js_GetEmptyString(cx);
        if (!body)
            return JS_FALSE;
    }
    void *mark = PR_ARENA_MARK(&cx->tempPool);
    JSTokenStream *ts = js_NewTokenStream(cx, body->chars, body->length, origin.filename,
                                          origin.lineno, origin.principals);
    JSBool ok = ts != NULL;
    if (ok) {
        /* Closed either way, so the stream's hold on the principals goes. */
        ok = js_CompileFunctionBody(cx, ts, fun);
        ok = js_CloseTokenStream(cx, ts) && ok;
    }
    PR_ARENA_RELEASE(&cx->tempPool, (char *)mark);
    if (ok)
        js_SweepAtomsIfGrown(cx);
    return ok;
}

static JSPropertySpec function_props[] = {
    {js_arguments_str, FUN_ARGUMENTS, JSPROP_PERMANENT, NULL, NULL},
    {"__arity__", FUN_ARITY, JSPROP_READONLY | JSPROP_PERMANENT, NULL, NULL},
    {"__length__", FUN_LENGTH, JSPROP_READONLY | JSPROP_PERMANENT, NULL, NULL},
    {"__caller__", FUN_CALLER, JSPROP_READONLY | JSPROP_PERMANENT, NULL, NULL},
    {"__name__", FUN_NAME, JSPROP_READONLY | JSPROP_PERMANENT, NULL, NULL},
    {"__call__", FUN_CALL, JSPROP_READONLY | JSPROP_PERMANENT, NULL, NULL},
    {NULL, 0, 0, NULL, NULL},
};

static JSFunctionSpec function_methods[] = {
    {"toSource", fun_toString, 0, 0, 0},
    {"toString", fun_toString, 1, 0, 0},
    {"apply", fun_apply, 1, 0, 0},
    {"call", fun_call, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitFunctionClass(JSContext *cx, JSObject *obj)
{
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_FunctionClass, Function, 1,
                                   function_props, function_methods, NULL, NULL);
    if (!proto)
        return NULL;
    JSAtom *atom = js_Atomize(cx, js_Function_str, sizeof js_Function_str - 1, 0);
    JSFunction *fun = atom ? js_NewFunction(cx, proto, NULL, 0, 0, obj, atom) : NULL;
    if (!fun || !(fun->script = js_NewScript(cx, 0))) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    return proto;
}

/* The Arguments class. */

/* The frame an Arguments or Call object reflects.  Their getters and
 * setters also reach objects of other classes that inherited a property of
 * theirs (an Array whose prototype is an Arguments object), whose private
 * slot holds no frame: those have none. */
static JSStackFrame *fun_private_frame(JSContext *, JSObject *obj, const JSClass *clasp)
{
    return OBJ_GET_CLASS(obj) == clasp ? (JSStackFrame *)OBJ_GET_PRIVATE(obj) : NULL;
}

JSObject *js_FrameArgumentsObject(JSContext *cx, JSStackFrame *fp)
{
    if (fp->argsObject)
        return fp->argsObject;
    JSObject *argsobj = js_NewObject(cx, &js_ArgumentsClass, NULL, NULL);
    if (!argsobj || !JS_SetPrivate(cx, argsobj, fp)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    fp->argsObject = argsobj;
    return argsobj;
}

/* What Arguments and Call objects read alike: caller, the object of the
 * same kind for the calling function's frame (null when no function
 * called), callee, and the arguments by index.  A property a script has
 * assigned keeps the value it was given. */
static JSBool fun_frame_property(JSContext *cx, JSStackFrame *fp, jsint slot, jsval *vp,
                                 JSObject *(*frameObject)(JSContext *, JSStackFrame *))
{
    switch (slot) {
    case FUN_CALLER:
        if (!(fp->overrideBits & FUN_OVERRIDE_BIT(FUN_CALLER))) {
            if (fp->down && fp->down->fun) {
                JSObject *callerobj = frameObject(cx, fp->down);
                if (!callerobj)
                    return JS_FALSE;
                *vp = OBJECT_TO_JSVAL(callerobj);
            } else {
                *vp = JSVAL_NULL;
            }
        }
        break;
    case FUN_CALLEE:
        if (!(fp->overrideBits & FUN_OVERRIDE_BIT(FUN_CALLEE)))
            *vp = OBJECT_TO_JSVAL(fun_frame_object(fp));
        break;
    default:
        if (slot >= 0 && slot < (jsint)fp->argc)
            *vp = fp->argv[slot];
        break;
    }
    return JS_TRUE;
}

static JSBool args_getProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_ArgumentsClass);
    if (!JSVAL_IS_INT(id) || !fp)
        return JS_TRUE;
    jsint slot = JSVAL_TO_INT(id);
    if (slot == FUN_LENGTH) {
        if (!(fp->overrideBits & FUN_OVERRIDE_BIT(FUN_LENGTH)))
            *vp = INT_TO_JSVAL(fp->argc);
        return JS_TRUE;
    }
    return fun_frame_property(cx, fp, slot, vp, js_FrameArgumentsObject);
}

static JSBool args_setProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_ArgumentsClass);
    if (!JSVAL_IS_INT(id) || !fp)
        return JS_TRUE;
    jsint slot = JSVAL_TO_INT(id);
    switch (slot) {
    case FUN_CALLER:
    case FUN_CALLEE:
        fp->overrideBits |= FUN_OVERRIDE_BIT(slot);
        break;
    case FUN_LENGTH: {
        jsdouble d;
        if (!js_ValueToNumber(cx, *vp, &d))
            return JS_FALSE;
        d = js_DoubleToInteger(d);
        if (d >= 0 && d < fp->argc)
            fp->argc = (uint16)d;
        fp->overrideBits |= FUN_OVERRIDE_BIT(FUN_LENGTH);
        break;
    }
    default:
        if (slot >= 0 && slot < (jsint)fp->argc)
            fp->argv[slot] = *vp;
        break;
    }
    return JS_TRUE;
}

/* The attributes of an Arguments object's elements under the version. */
static uintn args_element_attrs(JSContext *cx)
{
    return JSVERSION_IS_1_X(cx->version) ? JSPROP_ENUMERATE : 0;
}

static JSBool args_define_elements(JSContext *cx, JSObject *obj, JSStackFrame *fp, uintn attrs)
{
    for (uintn i = 0; i < fp->argc; i++) {
        if (!js_DefineProperty(cx, obj, INT_TO_JSVAL(i), fp->argv[i], NULL, NULL, attrs, NULL))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool args_enumerate(JSContext *cx, JSObject *obj)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_ArgumentsClass);
    if (!fp)
        return JS_TRUE;
    return args_define_elements(cx, obj, fp, args_element_attrs(cx));
}

/* Copies the reflected value of a property into the object's own one. */
static JSBool fun_keep_property(JSContext *cx, JSObject *obj, JSAtom *atom)
{
    jsval v;
    return OBJ_GET_PROPERTY(cx, obj, ATOM_TO_JSID(atom), &v) &&
           OBJ_SET_PROPERTY(cx, obj, ATOM_TO_JSID(atom), &v);
}

JSBool js_ReleaseArgumentsObject(JSContext *cx, JSStackFrame *fp)
{
    JSObject *argsobj = fp->argsObject;
    if (!argsobj)
        return JS_TRUE;
    JSAtomState *atoms = &cx->runtime->atomState;
    JSBool ok = args_enumerate(cx, argsobj);
    ok &= fun_keep_property(cx, argsobj, atoms->calleeAtom);
    ok &= fun_keep_property(cx, argsobj, atoms->callerAtom);
    ok &= fun_keep_property(cx, argsobj, atoms->lengthAtom);
    ok &= JS_SetPrivate(cx, argsobj, NULL);
    fp->argsObject = NULL;
    return ok;
}

/* A constructor of a class whose objects the engine makes itself: called
 * without new it answers a new object of its class. */
static JSBool fun_plain_constructor(JSContext *cx, JSClass *clasp, jsval *rval)
{
    if (cx->fp && !cx->fp->constructing) {
        JSObject *obj = js_NewObject(cx, clasp, NULL, NULL);
        if (!obj)
            return JS_FALSE;
        *rval = OBJECT_TO_JSVAL(obj);
    }
    return JS_TRUE;
}

static JSBool Arguments(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    return fun_plain_constructor(cx, &js_ArgumentsClass, rval);
}

JSClass js_ArgumentsClass = {
    "Arguments", JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE, JS_PropertyStub, JS_PropertyStub,
    args_getProperty, args_setProperty, args_enumerate, JS_ResolveStub, JS_ConvertStub,
    JS_FinalizeStub, NULL, NULL, NULL, NULL, NULL, NULL,
};

static JSPropertySpec args_props[] = {
    {"length", FUN_LENGTH, 0, NULL, NULL},
    {"callee", FUN_CALLEE, 0, NULL, NULL},
    {"caller", FUN_CALLER, 0, NULL, NULL},
    {NULL, 0, 0, NULL, NULL},
};

/* The Call class. */

/* The running frame a Call object reflects: null once the frame returned,
 * also for a released object that still keeps its arguments' record. */
static JSStackFrame *call_private_frame(JSContext *cx, JSObject *obj)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_CallClass);
    return fp && !(fp->callObjectState & FRAME_CALL_DETACHED) ? fp : NULL;
}

/* Makes the Call object a closure's call left unmade, as the call would
 * have made it when it began: the closure's parent (still the frame's scope
 * chain) and the prototype found then.  The frames of natives that copied
 * the frame's chain take the new one. */
static JSObject *call_make_unmade(JSContext *cx, JSStackFrame *fp)
{
    JSObject *callobj = js_NewObject(cx, &js_CallClass, fp->callProto, fp->scopeChain);
    if (!callobj || !JS_SetPrivate(cx, callobj, fp)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    fp->callObject = callobj;
    fp->scopeChain = callobj;
    fp->callObjectState = 0;
    for (JSStackFrame *above = cx->fp; above && above != fp; above = above->down) {
        JSStackFrame *source = above;
        while (source != fp && (source->callObjectState & FRAME_CHAIN_INHERITED))
            source = source->down;
        if (source == fp) {
            above->scopeChain = callobj;
            above->callObjectState &= (uint8)~FRAME_CHAIN_INHERITED;
        }
    }
    return callobj;
}

JSObject *js_FrameScopeChain(JSContext *cx, JSStackFrame *fp)
{
    JSStackFrame *source = fp;
    while (source->callObjectState & FRAME_CHAIN_INHERITED)
        source = source->down;
    if ((source->callObjectState & FRAME_CALL_UNMADE) && !call_make_unmade(cx, source))
        return NULL;
    return fp->scopeChain;
}

/* Makes the frame's Call object, or answers the one it has; either way the
 * caller holds it now. */
JSObject *js_FrameCallObject(JSContext *cx, JSStackFrame *fp, JSObject *parent,
                             JSObject *withobj)
{
    if (fp->callObjectState & FRAME_CALL_UNMADE)
        return call_make_unmade(cx, fp);
    if ((fp->callObjectState & FRAME_CHAIN_INHERITED) && !js_FrameScopeChain(cx, fp))
        return NULL;
    fp->callObjectState = 0;
    if (fp->callObject)
        return fp->callObject;
    JSObject *funobj = fun_frame_object(fp);
    if (!parent && funobj)
        parent = OBJ_GET_PARENT(funobj);
    JSObject *callobj = js_NewObject(cx, &js_CallClass, NULL, parent);
    if (!callobj || !JS_SetPrivate(cx, callobj, fp)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    fp->callObject = callobj;
    for (JSObject *obj = fp->scopeChain; !withobj && obj && OBJ_GET_CLASS(obj) == &js_WithClass;
         obj = OBJ_GET_PARENT(obj)) {
        if (OBJ_GET_PARENT(obj) == funobj)
            withobj = obj;
    }
    if (withobj)
        OBJ_SET_SLOT(withobj, JSSLOT_PARENT, OBJECT_TO_JSVAL(callobj));
    else
        fp->scopeChain = callobj;
    return callobj;
}

/* The Call object of a calling frame, for Call objects' caller. */
static JSObject *call_frame_object(JSContext *cx, JSStackFrame *fp)
{
    return js_FrameCallObject(cx, fp, NULL, NULL);
}

static JSBool call_getProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    if (!JSVAL_IS_INT(id))
        return JS_TRUE;
    jsint slot = JSVAL_TO_INT(id);
    if (slot == FUN_CALL) {
        *vp = OBJECT_TO_JSVAL(obj);
        return JS_TRUE;
    }
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (!fp)
        return JS_TRUE;
    if (slot == FUN_ARGUMENTS) {
        if (!(fp->overrideBits & FUN_OVERRIDE_BIT(FUN_ARGUMENTS))) {
            JSObject *argsobj = js_FrameArgumentsObject(cx, fp);
            if (!argsobj)
                return JS_FALSE;
            *vp = OBJECT_TO_JSVAL(argsobj);
        }
        return JS_TRUE;
    }
    return fun_frame_property(cx, fp, slot, vp, call_frame_object);
}

static JSBool call_setProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (!JSVAL_IS_INT(id) || !fp)
        return JS_TRUE;
    jsint slot = JSVAL_TO_INT(id);
    switch (slot) {
    case FUN_CALL:
    case FUN_CALLER:
    case FUN_CALLEE:
    case FUN_ARGUMENTS:
        fp->overrideBits |= FUN_OVERRIDE_BIT(slot);
        break;
    default:
        if (slot >= 0 && slot < (jsint)fp->argc)
            fp->argv[slot] = *vp;
        break;
    }
    return JS_TRUE;
}

JSBool js_CallGetVariable(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (fp && JSVAL_IS_INT(id) && (uint32)JSVAL_TO_INT(id) < fp->nvars)
        *vp = fp->vars[JSVAL_TO_INT(id)];
    return JS_TRUE;
}

JSBool js_CallSetVariable(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (fp && JSVAL_IS_INT(id) && (uint32)JSVAL_TO_INT(id) < fp->nvars)
        fp->vars[JSVAL_TO_INT(id)] = *vp;
    return JS_TRUE;
}

/* The property an object's own scope holds under the name whose atom key
 * is id, with that name's atom; null when it holds none. */
static JSScopeProperty *call_own_property(JSObject *obj, jsval id, JSAtom **atomp)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->object != obj)
        return NULL;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
        for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
            jsid symid = sym_id(sym);
            if (JSID_IS_ATOM(symid) && ATOM_KEY(JSID_TO_ATOM(symid)) == id) {
                *atomp = JSID_TO_ATOM(symid);
                return sprop;
            }
        }
    }
    return NULL;
}

/* Whether the prototypes of a function object could hold parameters or
 * variables of a script: only a scripted function that has some, or an
 * object the engine cannot look into, may. */
static JSBool call_protos_may_hold_slots(JSContext *cx, JSObject *funobj)
{
    /* The usual chain is remembered: what makes its objects answer no
     * (native, their class, a compiled function's counts) never changes,
     * only the links, which are checked. */
    if (js_SlotlessProtosKnown(cx->runtime, funobj))
        return JS_FALSE;
    JSObject **known = cx->runtime->slotlessProtos;
    JSObject *first = OBJ_GET_PROTO(funobj);
    uintn length = 0;
    JSBool settled = JS_TRUE;
    for (JSObject *proto = first; proto; proto = OBJ_GET_PROTO(proto)) {
        if (!OBJ_IS_NATIVE(proto))
            return JS_TRUE;
        if (OBJ_GET_CLASS(proto) == &js_FunctionClass) {
            JSFunction *fun = fun_of(cx, proto);
            if (fun && fun->script && (fun->nargs || fun->nvars))
                return JS_TRUE;
            if (!fun || !fun->script)
                settled = JS_FALSE;  /* a body still to compile may add some */
        }
        length++;
    }
    if (settled && length >= 1 && length <= 2) {
        known[0] = first;
        known[1] = OBJ_GET_PROTO(first);
    }
    return JS_FALSE;
}

/* The slot a property of a function object reflects (its tiny id, or none)
 * and the getter that tells which vector the slot is in. */
static void call_slot_of(JSScopeProperty *sprop, uint32 *indexp, JSPropertyOp *getterp)
{
    *indexp = JSVAL_IS_INT(sprop->id) ? (uint32)JSVAL_TO_INT(sprop->id) : 0xFFFFFFFFu;
    *getterp = sprop->getter;
}

/* The property a name finds on the function object, as a lookup through
 * its prototypes finds it; parameters and variables are the function's own
 * properties, so the common answers come from its own scope alone. */
static JSBool call_find_slot(JSContext *cx, JSObject *funobj, jsval id, JSAtom **atomp,
                             uint32 *indexp, JSPropertyOp *getterp)
{
    *getterp = NULL;
    JSScopeProperty *sprop = NULL;
    if (OBJ_IS_NATIVE(funobj)) {
        sprop = call_own_property(funobj, id, atomp);
        if (!sprop && !call_protos_may_hold_slots(cx, funobj))
            return JS_TRUE;
    }
    if (!sprop) {
        JSAtom *atom = js_AtomizeString(cx, JSVAL_TO_STRING(id), 0);
        if (!atom)
            return JS_FALSE;
        JSObject *pobj;
        JSProperty *prop;
        if (!OBJ_LOOKUP_PROPERTY(cx, funobj, ATOM_TO_JSID(atom), &pobj, &prop))
            return JS_FALSE;
        if (!prop)
            return JS_TRUE;
        if (!OBJ_IS_NATIVE(pobj)) {
            OBJ_DROP_PROPERTY(cx, pobj, prop);
            return JS_TRUE;
        }
        *atomp = atom;
        call_slot_of((JSScopeProperty *)prop, indexp, getterp);
        OBJ_DROP_PROPERTY(cx, pobj, prop);
        return JS_TRUE;
    }
    call_slot_of(sprop, indexp, getterp);
    return JS_TRUE;
}

/* The parameter or variable of fp's function a name of its Call object
 * reflects: *getterp is the function object's accessor of it, null when
 * the name is neither. */
static JSBool call_frame_slot(JSContext *cx, JSStackFrame *fp, jsval id, JSAtom **atomp,
                              uint32 *indexp, JSPropertyOp *getterp)
{
    *getterp = NULL;
    if (!JSVAL_IS_STRING(id) || !fp->fun || !fp->fun->object)
        return JS_TRUE;
    if (!call_find_slot(cx, fun_frame_object(fp), id, atomp, indexp, getterp))
        return JS_FALSE;
    if (*getterp != js_GetArgumentProperty && *getterp != js_GetVariableProperty)
        *getterp = NULL;
    return JS_TRUE;
}

JSBool js_CallObjectWouldResolve(JSContext *cx, JSStackFrame *fp, jsid id, JSBool *resolvesp)
{
    *resolvesp = JS_FALSE;
    JSFunction *fun = fp->fun;
    if (!JSID_IS_ATOM(id) || !fun || !fun->object)
        return JS_TRUE;
    JSObject *funobj = fun_frame_object(fp);
    /* A compiled function's object gains no parameters or variables, so
     * a name its own scope held none of stays so. */
    JSSlotlessName *known = &cx->runtime->slotlessNames[JS_SLOTLESS_NAME_INDEX(fun, id)];
    JSBool memo = funobj == fun->object && fun->script != NULL;
    if (memo && known->fun == fun && known->atom == JSID_TO_ATOM(id) &&
        !call_protos_may_hold_slots(cx, funobj))
        return JS_TRUE;
    /* The own scope's table finds the atom as call_own_property's scan
     * would; the scan and the lookup through the prototypes are the
     * fallback when the prototypes may hold slots. */
    if (OBJ_IS_NATIVE(funobj)) {
        /* Without a scope of its own the object holds no property at all. */
        JSScope *scope = OBJ_SCOPE(funobj);
        JSSymbol *sym = scope->object == funobj ? scope->ops->lookup(cx, scope, id, js_HashId(id))
                                                : NULL;
        JSPropertyOp getter = sym && sym_property(sym) ? sym_property(sym)->getter : NULL;
        *resolvesp = getter == js_GetArgumentProperty || getter == js_GetVariableProperty;
        if (memo && !*resolvesp) {
            known->fun = fun;
            known->atom = JSID_TO_ATOM(id);
        }
        if (getter)
            return JS_TRUE;
        if (!call_protos_may_hold_slots(cx, funobj))
            return JS_TRUE;
    }
    JSAtom *atom;
    uint32 index;
    JSPropertyOp getter;
    if (!call_frame_slot(cx, fp, js_IdToValue(id), &atom, &index, &getter))
        return JS_FALSE;
    *resolvesp = getter != NULL;
    return JS_TRUE;
}

/* Defines on fp's Call object obj the property reflecting the parameter
 * or variable at index of the vector getter tells, with its value now. */
static JSBool call_define_slot(JSContext *cx, JSObject *obj, JSStackFrame *fp, JSAtom *atom,
                               uint32 index, JSPropertyOp getter)
{
    jsval *vector;
    uint32 count;
    JSPropertyOp callGetter, callSetter;
    if (getter == js_GetArgumentProperty) {
        vector = fp->argv;
        count = fp->argc;
        callGetter = callSetter = NULL;
    } else {
        vector = fp->vars;
        count = fp->nvars;
        callGetter = js_CallGetVariable;
        callSetter = js_CallSetVariable;
    }
    jsval value = index < count ? vector[index] : JSVAL_VOID;
    JSProperty *prop;
    if (!js_DefineProperty(cx, obj, ATOM_TO_JSID(atom), value, callGetter, callSetter,
                           JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop))
        return JS_FALSE;
    if (index < count) {
        JSScopeProperty *sprop = (JSScopeProperty *)prop;
        sprop->id = INT_TO_JSVAL(index);
        sprop->attrs |= JSPROP_TINYID;
    }
    OBJ_DROP_PROPERTY(cx, obj, prop);
    return JS_TRUE;
}

/* Released Call objects whose Arguments object is still to be made.
 *
 * A Call object that outlives its frame keeps the frame's arguments in the
 * Arguments object its own `arguments` property holds.  Most such objects
 * are closures' parents whose `arguments` nothing reads, so where making
 * the object at the release would depend on nothing but the frame's values
 * (no Arguments object yet, no reflected property assigned, a caller that
 * is no function, the engine's own reflected properties on the
 * prototypes), the release keeps a record of what it would have used, and
 * the first lookup of `arguments` on the Call object makes the Arguments
 * object and the property from it exactly as the release would have.  The
 * record starts with a frame that runs nothing: FRAME_CALL_DETACHED in its
 * state makes the Call object's hooks treat the object as released. */
typedef struct CallKeptArguments {
    JSStackFrame frame;    /* argc, argv and fun as they were at the return */
    JSObject *argsProto;   /* the Arguments object's prototype and parent, */
    JSObject *argsParent;  /* as making it at the release found them */
    uint8 elementAttrs;    /* its elements' attributes under the version then */
    uint8 attrs[4];        /* those of its own arguments, callee, caller, length */
    jsval values[2];       /* callee, this, then the arguments */
} CallKeptArguments;

/* Indexes of CallKeptArguments.attrs. */
enum { KEPT_ARGUMENTS, KEPT_CALLEE, KEPT_CALLER, KEPT_LENGTH };

/* The reflected property a prototype of class clasp holds itself under
 * atom as the class made it (its tiny id and accessors, writable), which a
 * read through an object made on it answers and a write copies; null when
 * the prototype holds none such. */
static JSScopeProperty *call_reflected_property(JSContext *cx, JSObject *proto, JSClass *clasp,
                                                JSAtom *atom, jsint tinyid)
{
    if (!proto || !OBJ_IS_NATIVE(proto) || OBJ_GET_CLASS(proto) != clasp ||
        OBJ_SCOPE(proto)->object != proto)
        return NULL;
    JSScope *scope = OBJ_SCOPE(proto);
    jsid id = ATOM_TO_JSID(atom);
    JSSymbol *sym = scope->ops->lookup(cx, scope, id, js_HashId(id));
    JSScopeProperty *sprop = sym ? sym_property(sym) : NULL;
    if (!sprop || sprop->id != INT_TO_JSVAL(tinyid) || !(sprop->attrs & JSPROP_TINYID) ||
        (sprop->attrs & (JSPROP_READONLY | JSPROP_ASSIGNHACK)) ||
        sprop->getter != clasp->getProperty || sprop->setter != clasp->setProperty)
        return NULL;
    return sprop;
}

/* Whether callobj's `arguments` would be the prototype's reflected one,
 * read and then copied: the object holds no such property itself, and its
 * resolve hook would define none. */
static JSBool call_reads_reflected_arguments(JSContext *cx, JSObject *callobj, JSStackFrame *fp,
                                             JSScopeProperty **spropp)
{
    *spropp = NULL;
    if (!OBJ_IS_NATIVE(callobj))
        return JS_TRUE;
    JSAtom *atom = cx->runtime->atomState.argumentsAtom;
    jsid id = ATOM_TO_JSID(atom);
    JSScope *scope = OBJ_SCOPE(callobj);
    if (scope->object == callobj && scope->ops->lookup(cx, scope, id, js_HashId(id)))
        return JS_TRUE;
    JSBool resolves;
    if (!js_CallObjectWouldResolve(cx, fp, id, &resolves))
        return JS_FALSE;
    if (!resolves)
        *spropp = call_reflected_property(cx, OBJ_GET_PROTO(callobj), &js_CallClass, atom,
                                          FUN_ARGUMENTS);
    return JS_TRUE;
}

/* Leaves the release of fp's arguments to the first lookup of `arguments`
 * on callobj, where it can: *keptp tells whether the record took them. */
static JSBool call_keep_arguments(JSContext *cx, JSObject *callobj, JSStackFrame *fp,
                                  JSBool *keptp)
{
    *keptp = JS_FALSE;
    if (fp->argsObject || fp->overrideBits || (fp->down && fp->down->fun) || !fp->fun ||
        !fp->argv)
        return JS_TRUE;
    JSScopeProperty *argumentsProp;
    if (!call_reads_reflected_arguments(cx, callobj, fp, &argumentsProp))
        return JS_FALSE;
    if (!argumentsProp)
        return JS_TRUE;
    JSObject *argsProto;
    if (!js_GetNewObjectPrototype(cx, &js_ArgumentsClass, &argsProto))
        return JS_FALSE;
    JSAtomState *atoms = &cx->runtime->atomState;
    JSScopeProperty *callee =
        call_reflected_property(cx, argsProto, &js_ArgumentsClass, atoms->calleeAtom, FUN_CALLEE);
    JSScopeProperty *caller =
        call_reflected_property(cx, argsProto, &js_ArgumentsClass, atoms->callerAtom, FUN_CALLER);
    JSScopeProperty *length =
        call_reflected_property(cx, argsProto, &js_ArgumentsClass, atoms->lengthAtom, FUN_LENGTH);
    if (!callee || !caller || !length)
        return JS_TRUE;
    /* The Arguments object shares the prototype's map and takes the parent
     * of its constructor, as js_NewObject gives it one. */
    if (argsProto->map->ops != &js_ObjectOps)
        return JS_TRUE;
    JSObject *argsParent;
    if (!js_ConstructorParent(cx, argsProto, &argsParent))
        return JS_FALSE;
    if (!argsParent)
        return JS_TRUE;
    CallKeptArguments *kept = (CallKeptArguments *)JS_malloc(
        cx, sizeof(CallKeptArguments) + fp->argc * sizeof(jsval));
    if (!kept)
        return JS_FALSE;
    memset(&kept->frame, 0, sizeof kept->frame);
    kept->frame.fun = fp->fun;
    kept->frame.argc = fp->argc;
    kept->frame.argv = kept->values + 2;
    kept->frame.callObjectState = FRAME_CALL_DETACHED;
    memcpy(kept->values, fp->argv - 2, (2 + (size_t)fp->argc) * sizeof(jsval));
    kept->argsProto = argsProto;
    kept->argsParent = argsParent;
    kept->elementAttrs = (uint8)args_element_attrs(cx);
    kept->attrs[KEPT_ARGUMENTS] = argumentsProp->attrs;
    kept->attrs[KEPT_CALLEE] = callee->attrs;
    kept->attrs[KEPT_CALLER] = caller->attrs;
    kept->attrs[KEPT_LENGTH] = length->attrs;
    /* The release's reads of callee, caller and length leave the values
     * in the prototype's slots, as every read through a reflected
     * property does. */
    OBJ_SET_SLOT(argsProto, callee->slot, OBJECT_TO_JSVAL(fun_frame_object(fp)));
    OBJ_SET_SLOT(argsProto, caller->slot, JSVAL_NULL);
    OBJ_SET_SLOT(argsProto, length->slot, INT_TO_JSVAL(fp->argc));
    *keptp = JS_SetPrivate(cx, callobj, &kept->frame);
    return JS_TRUE;
}

/* Defines obj's own copy of a reflected property with its value. */
static JSBool call_define_reflected(JSContext *cx, JSObject *obj, JSAtom *atom, jsint tinyid,
                                    uintn attrs, jsval value)
{
    JSProperty *prop;
    if (!js_DefineProperty(cx, obj, ATOM_TO_JSID(atom), value, NULL, NULL, attrs, &prop))
        return JS_FALSE;
    ((JSScopeProperty *)prop)->id = INT_TO_JSVAL(tinyid);
    OBJ_DROP_PROPERTY(cx, obj, prop);
    return JS_TRUE;
}

/* The resolve hook of a released Call object keeping its arguments'
 * record: `arguments` makes the Arguments object, then the record goes. */
static JSBool call_resolve_kept_arguments(JSContext *cx, JSObject *obj, jsval id,
                                          CallKeptArguments *kept, JSObject **objp)
{
    JSAtomState *atoms = &cx->runtime->atomState;
    if (id != ATOM_KEY(atoms->argumentsAtom))
        return JS_TRUE;
    JSStackFrame *fp = &kept->frame;
    JSObject *argsobj = js_NewObject(cx, &js_ArgumentsClass, kept->argsProto, kept->argsParent);
    if (!argsobj || !args_define_elements(cx, argsobj, fp, kept->elementAttrs) ||
        !call_define_reflected(cx, argsobj, atoms->calleeAtom, FUN_CALLEE,
                               kept->attrs[KEPT_CALLEE], OBJECT_TO_JSVAL(fun_frame_object(fp))) ||
        !call_define_reflected(cx, argsobj, atoms->callerAtom, FUN_CALLER,
                               kept->attrs[KEPT_CALLER], JSVAL_NULL) ||
        !call_define_reflected(cx, argsobj, atoms->lengthAtom, FUN_LENGTH,
                               kept->attrs[KEPT_LENGTH], INT_TO_JSVAL(fp->argc)) ||
        !JS_SetPrivate(cx, argsobj, NULL) ||
        !call_define_reflected(cx, obj, atoms->argumentsAtom, FUN_ARGUMENTS,
                               kept->attrs[KEPT_ARGUMENTS], OBJECT_TO_JSVAL(argsobj)))
        return JS_FALSE;
    JS_SetPrivate(cx, obj, NULL);
    JS_free(cx, kept);
    *objp = obj;
    return JS_TRUE;
}

void js_MarkKeptArguments(JSRuntime *rt, JSObject *callobj)
{
    JSStackFrame *fp = (JSStackFrame *)OBJ_GET_PRIVATE(callobj);
    if (!fp || !(fp->callObjectState & FRAME_CALL_DETACHED))
        return;
    CallKeptArguments *kept = (CallKeptArguments *)fp;
    for (uintn i = 0; i < 2 + (uintn)fp->argc; i++)
        GC_MARK_VALUE(rt, kept->values[i]);
    js_MarkGCThing(rt, fp->fun->object);
    js_MarkGCThing(rt, kept->argsProto);
    js_MarkGCThing(rt, kept->argsParent);
}

static void call_finalize(JSContext *cx, JSObject *obj)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_CallClass);
    if (fp && (fp->callObjectState & FRAME_CALL_DETACHED))
        JS_free(cx, fp);
}

static JSBool call_resolve(JSContext *cx, JSObject *obj, jsval id, uintn, JSObject **objp)
{
    JSStackFrame *fp = fun_private_frame(cx, obj, &js_CallClass);
    if (fp && (fp->callObjectState & FRAME_CALL_DETACHED))
        return call_resolve_kept_arguments(cx, obj, id, (CallKeptArguments *)fp, objp);
    if (!fp)
        return JS_TRUE;
    JSAtom *atom;
    uint32 index;
    JSPropertyOp getter;
    if (!call_frame_slot(cx, fp, id, &atom, &index, &getter))
        return JS_FALSE;
    if (!getter)
        return JS_TRUE;
    if (!call_define_slot(cx, obj, fp, atom, index, getter))
        return JS_FALSE;
    *objp = obj;
    return JS_TRUE;
}

/* Whether looking id up on obj would run its resolve hook for id: obj's
 * own scope lacks it and no resolve of it on obj is under way. */
static JSBool call_lookup_would_resolve(JSContext *cx, JSObject *obj, jsid id)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->ops->lookup(cx, scope, id, js_HashId(id)))
        return JS_FALSE;
    for (JSResolving *r = cx->resolving; r; r = r->next) {
        if (r->obj == obj && r->id == id)
            return JS_FALSE;
    }
    return JS_TRUE;
}

/* Looks up each parameter and variable on the Call object, which resolves
 * those it lacks.  The resolve hook would find the very property of the
 * function object the loop holds (its own scope names each atom once), so
 * where a lookup would resolve, the property is defined at once. */
static JSBool call_enumerate(JSContext *cx, JSObject *obj)
{
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (!fp || !fp->fun || !fp->fun->script)
        return JS_TRUE;
    JSObject *funobj = fun_frame_object(fp);
    if (!funobj || !OBJ_IS_NATIVE(funobj) || OBJ_SCOPE(funobj)->object != funobj)
        return JS_TRUE;
    JSBool direct = fp->fun->object != NULL && OBJ_IS_NATIVE(obj);
    for (JSScopeProperty *sprop = OBJ_SCOPE(funobj)->props; sprop; sprop = sprop->next) {
        if ((sprop->getter != js_GetArgumentProperty &&
             sprop->getter != js_GetVariableProperty) || !sprop->symbols)
            continue;
        jsid id = sym_id(sprop->symbols);
        if (direct && JSID_IS_ATOM(id) && (JSID_TO_ATOM(id)->flags & ATOM_NOINDEX) &&
            call_lookup_would_resolve(cx, obj, id)) {
            uint32 index;
            JSPropertyOp getter;
            call_slot_of(sprop, &index, &getter);
            if (!call_define_slot(cx, obj, fp, JSID_TO_ATOM(id), index, getter))
                return JS_FALSE;
            continue;
        }
        JSObject *pobj;
        JSProperty *prop;
        if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
            return JS_FALSE;
        if (prop)
            OBJ_DROP_PROPERTY(cx, pobj, prop);
    }
    return JS_TRUE;
}

static JSBool call_convert(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (type == JSTYPE_FUNCTION && fp && fp->fun)
        *vp = OBJECT_TO_JSVAL(fun_frame_object(fp));
    return JS_TRUE;
}

void js_ExposeCallObject(JSContext *cx, JSObject *obj)
{
    if (OBJ_GET_CLASS(obj) != &js_CallClass)
        return;
    JSStackFrame *fp = call_private_frame(cx, obj);
    if (fp)
        fp->callObjectState &= (uint8)~FRAME_CALL_HIDDEN;
}

void js_ExposeCallObjects(JSContext *cx, JSObject *chain)
{
    for (JSObject *obj = chain; obj; obj = OBJ_GET_PARENT(obj))
        js_ExposeCallObject(cx, obj);
}

/* A Call object still hidden when its frame returns is garbage: no one can
 * read the copies, so it is only cut off from the frame. */
JSBool js_ReleaseCallObject(JSContext *cx, JSStackFrame *fp)
{
    JSObject *callobj = fp->callObject;
    if (!callobj)
        return JS_TRUE;
    if (fp->callObjectState & FRAME_CALL_HIDDEN) {
        fp->callObjectState = 0;
        fp->callObject = NULL;
        return JS_SetPrivate(cx, callobj, NULL);
    }
    JSBool ok = call_enumerate(cx, callobj);
    JSBool kept = JS_FALSE;
    if (ok && !call_keep_arguments(cx, callobj, fp, &kept))
        ok = JS_FALSE;
    if (!kept) {
        ok &= fun_keep_property(cx, callobj, cx->runtime->atomState.argumentsAtom);
        ok &= js_ReleaseArgumentsObject(cx, fp);
        ok &= JS_SetPrivate(cx, callobj, NULL);
    }
    fp->callObject = NULL;
    return ok;
}

static JSBool Call(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    return fun_plain_constructor(cx, &js_CallClass, rval);
}

JSClass js_CallClass = {
    "Call", JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE, JS_PropertyStub, JS_PropertyStub,
    call_getProperty, call_setProperty, call_enumerate,
    (JSResolveOp)(void (*)(void))call_resolve, call_convert, call_finalize, NULL, NULL,
    NULL, NULL, NULL, NULL,
};

static JSPropertySpec call_props[] = {
    {js_arguments_str, FUN_ARGUMENTS, JSPROP_PERMANENT, NULL, NULL},
    {"__callee__", FUN_CALLEE, 0, NULL, NULL},
    {"__caller__", FUN_CALLER, 0, NULL, NULL},
    {"__call__", FUN_CALL, 0, NULL, NULL},
    {NULL, 0, 0, NULL, NULL},
};

/* The Closure class. */

/* A closure's function value is its prototype; other hints convert it as
 * a function object is converted. */
static JSBool closure_convert(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (type == JSTYPE_FUNCTION && proto)
        *vp = OBJECT_TO_JSVAL(proto);
    else if (type != JSTYPE_FUNCTION)
        return fun_convert(cx, obj, type, vp);
    return JS_TRUE;
}

/* Whether a closure's scripted call may leave its Call object unmade: it
 * needs a parent, and the calling chain must not start with a With object
 * (making the Call object then may re-parent one of those). */
static JSBool closure_may_defer(JSStackFrame *fp, JSFunction *fun, JSObject *parent)
{
    if (!parent || fun->call || !fun->script)
        return JS_FALSE;
    if (fp->callObjectState & FRAME_CHAIN_INHERITED)
        return JS_TRUE;  /* the calling chain starts with an unmade Call object */
    return !fp->scopeChain || OBJ_GET_CLASS(fp->scopeChain) != &js_WithClass;
}

static JSBool closure_call(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    JSStackFrame *fp = cx->fp;
    JSObject *closure = JSVAL_TO_OBJECT(argv[-2]);
    JSFunction *fun = fp->fun;
    if (!fun)
        return JS_TRUE;  /* its prototype is no function: nothing to run */
    JSObject *parent = OBJ_GET_PARENT(closure);
    if (closure_may_defer(fp, fun, parent)) {
        /* The Call object is made when something asks for it; its
         * prototype is found now, as making it now would. */
        JSObject *proto;
        if (!js_GetNewObjectPrototype(cx, &js_CallClass, &proto))
            return JS_FALSE;
        if (proto) {
            fp->callProto = proto;
            fp->scopeChain = parent;
            fp->callObjectState = FRAME_CALL_UNMADE;
            argv[-2] = OBJECT_TO_JSVAL(fun->object);
            jsval result;
            return js_Interpret(cx, &result);
        }
    }
    JSObject *callobj = js_FrameCallObject(cx, fp, parent, NULL);
    if (!callobj)
        return JS_FALSE;
    fp->scopeChain = callobj;
    fp->callObjectState = FRAME_CALL_HIDDEN;
    argv[-2] = OBJECT_TO_JSVAL(fun->object);
    if (fun->call)
        return fun->call(cx, fp->thisp, argc, argv, rval);
    if (fun->script) {
        jsval result;
        return js_Interpret(cx, &result);
    }
    return JS_TRUE;
}

static JSBool Closure(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (cx->fp && !cx->fp->constructing) {
        obj = js_NewObject(cx, &js_ClosureClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
        *rval = OBJECT_TO_JSVAL(obj);
    }
    JSStackFrame *caller = cx->fp ? cx->fp->down : NULL;
    if (!caller || !caller->scopeChain)
        return JS_TRUE;
    JSFunction *scopeFun;
    if (!js_FindVariableScope(cx, &scopeFun))
        return JS_FALSE;
    JSObject *parent = caller->scopeChain;
    js_ExposeCallObjects(cx, parent);
    if (argc >= 1) {
        JSFunction *fun = js_ConvertToFunction(cx, &argv[0], JS_FALSE);
        if (!fun || !JS_SetPrototype(cx, obj, fun->object))
            return JS_FALSE;
        if (argc >= 2 && !js_ValueToObject(cx, argv[1], &parent))
            return JS_FALSE;
    }
    return JS_SetParent(cx, obj, parent) &&
           OBJ_DEFINE_PROPERTY(cx, obj, ATOM_ID(cx, constructorAtom), argv[-2], NULL, NULL,
                               JSPROP_READONLY | JSPROP_PERMANENT, NULL);
}

JSClass js_ClosureClass = {
    "Closure", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, closure_convert, JS_FinalizeStub, NULL, NULL,
    closure_call, closure_call, NULL, NULL,
};

JSBool js_InitCallClasses(JSContext *cx, JSObject *obj, JSObject *argsProto)
{
    return JS_InitClass(cx, obj, argsProto, &js_ArgumentsClass, Arguments, 0, args_props, NULL,
                        NULL, NULL) &&
           JS_InitClass(cx, obj, NULL, &js_CallClass, Call, 0, call_props, NULL, NULL, NULL) &&
           JS_InitClass(cx, obj, NULL, &js_ClosureClass, Closure, 0, NULL, NULL, NULL, NULL);
}

JSBool js_StringIsIdentifier(JSString *str)
{
    uint16 n = str->length;
    if (n == 0)
        return JS_FALSE;
    for (uint16 i = 0; i < n; i++) {
        jschar c = str->chars[i];
        JSBool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        if (!letter && (i == 0 || c < '0' || c > '9'))
            return JS_FALSE;
    }
    return JS_TRUE;
}
