/*
 * jsapi.cpp: the embedding interface.  Most exports forward to the
 * component that owns the behaviour; the argument converter, class
 * registration, the table-driven defines, aliases and enumeration have
 * logic of their own.
 */
#include <ecmavm16/jsapi.h>

#include <ctype.h>
#include <string.h>

#include <basert16/prhost.h>
#include <win16/module.h>

#include "jsatom.h"
#include "jsbool.h"
#include "jscntxt.h"
#include "jsemit.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsopcode.h"
#include "jsparse.h"
#include "jsscan.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstr.h"

/* Library entry: nothing to start or stop.  A program linked against the
 * engine finds it loaded in the module registry. */

__attribute__((constructor)) static void api_enter_library(void)
{
    w16_AttachLinkedModule("ecmavm16");
}

JS_PUBLIC_API(intn) LibMain(HINSTANCE, WORD, WORD, char *)
{
    // A nonzero result tells the 16-bit Windows loader that the library initialized; 0 would make
    // the load fail.
    return 1;
}

JS_PUBLIC_API(intn) WEP(intn)
{
    return 1;
}

/* Runtime and contexts. */

JS_PUBLIC_API(JSRuntime *) JS_Init(uint32 maxbytes)
{
    if (!js_InitStringCache())
        return NULL;
    JSRuntime *rt = (JSRuntime *)rt_malloc(sizeof(JSRuntime));
    if (!rt)
        return NULL;
    memset(rt, 0, sizeof *rt);
    if (!js_InitGC(rt, maxbytes)) {
        JS_Finish(rt);
        return NULL;
    }
    rt->propertyCache.empty = JS_TRUE;
    rt->propertyCache.elementStamp = 1;  /* past every scope's first memo */
    PR_INIT_CLIST(&rt->contextList);
    PR_INIT_CLIST(&rt->trapList);
    PR_INIT_CLIST(&rt->watchPointList);
    return rt;
}

/* Things a lock keeps (a sticky count among them) outlive the last context;
 * the runtime's end finalizes them through a context made for it, whose
 * collections pass over locks. */
static void api_free_locked_things(JSRuntime *rt)
{
    // With no bytes in use there is nothing to finalize, and with a context still on the list the
    // locked things may be in use, so both cases leave the heap alone.
    if (rt->gcBytes == 0 || !PR_CLIST_IS_EMPTY(&rt->contextList))
        return;
    // Set before the context is made, because the collections that must ignore locks run while
    // that context is being destroyed. If it cannot be made, the step is skipped and JS_Finish
    // goes on.
    rt->gcFinishing = JS_TRUE;
    JSContext *cx = js_NewContext(rt, 256);
    if (cx)
        js_DestroyContext(cx);
}

JS_PUBLIC_API(void) JS_Finish(JSRuntime *rt)
{
    api_free_locked_things(rt);
    rt->interruptHandler = NULL;
    js_InterpDispatchChanged(rt);
    js_FinishGC(rt);
    js_FinishScopeRecords(rt);
    js_FinishSlotVectors(rt);
    rt_free(rt);
}

JS_PUBLIC_API(void) JS_ShutDown(void)
{
    js_FinishStringCache();
}

// Both calls do nothing, so a pair of them gives no mutual exclusion between threads.
JS_PUBLIC_API(void) JS_Lock(JSRuntime *) {}
JS_PUBLIC_API(void) JS_Unlock(JSRuntime *) {}

JS_PUBLIC_API(JSContext *) JS_NewContext(JSRuntime *rt, uint16 stackChunkSize)
{
    return js_NewContext(rt, stackChunkSize);
}

JS_PUBLIC_API(void) JS_DestroyContext(JSContext *cx)
{
    js_DestroyContext(cx);
}

JS_PUBLIC_API(void *) JS_GetContextPrivate(JSContext *cx)
{
    return cx->data;
}

JS_PUBLIC_API(void) JS_SetContextPrivate(JSContext *cx, void *data)
{
    // Just stores the pointer. The previous data is not freed here, so the embedder keeps
    // ownership of both.
    cx->data = data;
}

JS_PUBLIC_API(JSRuntime *) JS_GetRuntime(JSContext *cx)
{
    return cx->runtime;
}

JS_PUBLIC_API(JSContext *) JS_ContextIterator(JSRuntime *rt, JSContext **iterp)
{
    return js_ContextIterator(rt, iterp);
}

JS_PUBLIC_API(JSVersion) JS_GetVersion(JSContext *cx)
{
    return cx->version;
}

JS_PUBLIC_API(JSVersion) JS_SetVersion(JSContext *cx, JSVersion version)
{
    JSVersion old = cx->version;
    cx->version = version;
    // Version 1.2 alone makes == and != compare without converting their operands, so it gets the
    // NEW pair of opcodes; all other versions get the converting pair. The scanner is set up again
    // last, once version and opcodes are in the context.
    JSBool strictEq = version == JSVERSION_1_2;
    cx->jsop_eq = strictEq ? JSOP_NEW_EQ : JSOP_EQ;
    cx->jsop_ne = strictEq ? JSOP_NEW_NE : JSOP_NE;
    js_InitScanner(cx);
    return old;
}

JS_PUBLIC_API(JSObject *) JS_GetGlobalObject(JSContext *cx)
{
    return cx->globalObject;
}

JS_PUBLIC_API(void) JS_SetGlobalObject(JSContext *cx, JSObject *obj)
{
    cx->globalObject = obj;
}

JS_PUBLIC_API(JSObject *) JS_GetScopeChain(JSContext *cx)
{
    // With no frame running the chain is null, and null is what the caller gets. Otherwise the
    // call objects on the chain are exposed before it leaves the engine.
    JSObject *chain = cx->fp ? js_FrameScopeChain(cx, cx->fp) : NULL;
    js_ExposeCallObjects(cx, chain);
    return chain;
}

/* Values. */

JS_PUBLIC_API(jsval) JS_GetNaNValue(JSContext *cx)
{
    // The runtime holds this double ready-made, so the call allocates nothing and cannot fail. The
    // two infinities below work the same way.
    return DOUBLE_TO_JSVAL(cx->runtime->jsNaN);
}

JS_PUBLIC_API(jsval) JS_GetNegativeInfinityValue(JSContext *cx)
{
    return DOUBLE_TO_JSVAL(cx->runtime->jsNegativeInfinity);
}

JS_PUBLIC_API(jsval) JS_GetPositiveInfinityValue(JSContext *cx)
{
    return DOUBLE_TO_JSVAL(cx->runtime->jsPositiveInfinity);
}

JS_PUBLIC_API(jsval) JS_GetEmptyStringValue(JSContext *cx)
{
    return STRING_TO_JSVAL(js_GetEmptyString(cx));
}

/* The name of the native being called (argv as a native receives it), or
 * null after the conversion reported a failure. */
static const char *api_callee_name(JSContext *cx, jsval *argv)
{
    // In a native's argument vector the callee sits two slots before the first argument and the
    // this object one before. JS_FALSE asks for a plain function, not a constructor.
    JSFunction *fun = js_ConvertToFunction(cx, &argv[-2], JS_FALSE);
    return fun ? JS_GetFunctionName(fun) : NULL;
}

// Converts one argument for one format character and stores it through the next pointer of the
// caller's list. The list is passed by address, so what one call consumes stays consumed for the
// next. A failed conversion has reported its error, and the caller must then stop, since later
// pointers would no longer match their characters.
static JSBool api_convert_one(JSContext *cx, char c, jsval *sp, va_list *ap)
{
    JSString *str;
    JSObject *obj;
    JSFunction *fun;
    jsdouble d;
    switch (c) {
    case 'b':
        return js_ValueToBoolean(cx, *sp, va_arg(*ap, JSBool *));
    case 'c':
        return js_ValueToUint16(cx, *sp, va_arg(*ap, uint16 *));
    case 'i':
        return js_ValueToECMAInt32(cx, *sp, va_arg(*ap, int32 *));
    case 'u':
        return js_ValueToECMAUint32(cx, *sp, va_arg(*ap, uint32 *));
    case 'j':
        return js_ValueToInt32(cx, *sp, va_arg(*ap, int32 *));
    case 'd':
        return js_ValueToNumber(cx, *sp, va_arg(*ap, jsdouble *));
    case 'I':
        // The number goes through a local first, so the caller's double is written just once, with
        // the fraction already dropped.
        if (!js_ValueToNumber(cx, *sp, &d))
            return JS_FALSE;
        *va_arg(*ap, jsdouble *) = js_DoubleToInteger(d);
        return JS_TRUE;
    case 's':
    case 'S':
        // The new string is written back to the argument slot, which keeps it reachable for the
        // collector while the native runs. The 'o' and 'f' cases do the same with their objects.
        str = js_ValueToString(cx, *sp);
        if (!str)
            return JS_FALSE;
        *sp = STRING_TO_JSVAL(str);
        // With 's' the caller receives the string's own bytes, so it must not free them and may
        // use them while the string lives. With 'S' it receives the string itself.
        if (c == 's')
            *va_arg(*ap, char **) = JS_GetStringBytes(str);
        else
            *va_arg(*ap, JSString **) = str;
        return JS_TRUE;
    case 'o':
        if (!js_ValueToObject(cx, *sp, &obj))
            return JS_FALSE;
        *sp = OBJECT_TO_JSVAL(obj);
        *va_arg(*ap, JSObject **) = obj;
        return JS_TRUE;
    case 'f':
        fun = js_ConvertToFunction(cx, sp, JS_FALSE);
        if (!fun)
            return JS_FALSE;
        *sp = OBJECT_TO_JSVAL(fun->object);
        *va_arg(*ap, JSFunction **) = fun;
        return JS_TRUE;
    case 'v':
        *va_arg(*ap, jsval *) = *sp;
        return JS_TRUE;
    // Skips an argument: the position in argv moves on, but no pointer is taken from the list, so
    // the caller passes none for it.
    case '*':
        return JS_TRUE;
    // An unknown character stops the conversion, because there is no telling what type of pointer
    // the caller passed for it.
    default:
        JS_ReportError(cx, "invalid format character %c", c);
        return JS_FALSE;
    }
}

JS_PUBLIC_API(JSBool) JS_ConvertArguments(JSContext *cx, uintn argc, jsval *argv,
                                          const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Arguments are required until a '/' is met. With the format "i/s" and one argument, the
    // integer is converted; at 's' the arguments have run out, nothing is required any more, and
    // the loop ends with success. The string pointer is then left unwritten, so callers must
    // preset the variables behind optional arguments. Arguments beyond the format are ignored.
    JSBool required = JS_TRUE, ok = JS_TRUE;
    uintn i = 0;
    for (const char *cp = format; *cp; cp++) {
        char c = *cp;
        // The cast keeps characters above 127 from reaching isspace as negative values, which it
        // does not accept.
        if (isspace((unsigned char)c))
            continue;
        if (c == '/') {
            required = JS_FALSE;
            continue;
        }
        // Tested before each conversion, so argv is not read past argc.
        if (i == argc) {
            if (required) {
                // If the callee cannot be named, that conversion has already reported its own
                // error and no second one is added. Called with one argument too few, a native f
                // given one argument reports "f requires more than 1 argument"; given none, "0
                // arguments".
                const char *name = api_callee_name(cx, argv);
                if (name)
                    JS_ReportError(cx, "%s requires more than %u argument%s", name,
                                   (unsigned)argc, argc == 1 ? "" : "s");
                ok = JS_FALSE;
            }
            break;
        }
        // Pointers already filled for earlier arguments keep their values after a failure here, so
        // a caller must go by the result and not by its variables.
        if (!api_convert_one(cx, c, &argv[i], &ap)) {
            ok = JS_FALSE;
            break;
        }
        // Reached just for characters that stood for an argument; blanks and '/' jump past it.
        i++;
    }
    va_end(ap);
    return ok;
}

JS_PUBLIC_API(JSBool) JS_ConvertValue(JSContext *cx, jsval v, JSType type, jsval *vp)
{
    JSObject *obj;
    JSFunction *fun;
    JSString *str;
    jsdouble d;
    JSBool b;
    // Object, function and string results are new references held by *vp alone as far as this call
    // goes, so the caller must keep them reachable if it may trigger a collection. On an object,
    // function, string or boolean failure *vp is left as it was.
    switch (type) {
    case JSTYPE_VOID:
        *vp = JSVAL_VOID;
        return JS_TRUE;
    case JSTYPE_OBJECT:
        if (!js_ValueToObject(cx, v, &obj))
            return JS_FALSE;
        *vp = OBJECT_TO_JSVAL(obj);
        return JS_TRUE;
    case JSTYPE_FUNCTION:
        // The converter works on the address of v, which is this call's own copy; the caller's
        // value does not change, and the result is taken from the function's object.
        fun = js_ConvertToFunction(cx, &v, JS_FALSE);
        if (!fun)
            return JS_FALSE;
        *vp = OBJECT_TO_JSVAL(fun->object);
        return JS_TRUE;
    case JSTYPE_STRING:
        str = js_ValueToString(cx, v);
        if (!str)
            return JS_FALSE;
        *vp = STRING_TO_JSVAL(str);
        return JS_TRUE;
    case JSTYPE_NUMBER:
        return js_ValueToNumber(cx, v, &d) && js_NewDoubleValue(cx, d, vp);
    case JSTYPE_BOOLEAN:
        // Any nonzero JSBool is brought down to 1 before it is packed into a value, since a
        // boolean value has room for just true and false.
        if (!js_ValueToBoolean(cx, v, &b))
            return JS_FALSE;
        *vp = BOOLEAN_TO_JSVAL(b ? 1 : 0);
        return JS_TRUE;
    default:
        JS_ReportError(cx, "unknown type %d", (int)type);
        return JS_FALSE;
    }
}

JS_PUBLIC_API(JSBool) JS_ValueToObject(JSContext *cx, jsval v, JSObject **objp)
{
    return js_ValueToObject(cx, v, objp);
}

JS_PUBLIC_API(JSFunction *) JS_ValueToFunction(JSContext *cx, jsval v)
{
    return js_ConvertToFunction(cx, &v, JS_FALSE);
}

JS_PUBLIC_API(JSFunction *) JS_ValueToConstructor(JSContext *cx, jsval v)
{
    // JS_TRUE asks for a constructor; that flag is the one difference from JS_ValueToFunction.
    return js_ConvertToFunction(cx, &v, JS_TRUE);
}

JS_PUBLIC_API(JSString *) JS_ValueToString(JSContext *cx, jsval v)
{
    return js_ValueToString(cx, v);
}

JS_PUBLIC_API(JSBool) JS_ValueToNumber(JSContext *cx, jsval v, jsdouble *dp)
{
    return js_ValueToNumber(cx, v, dp);
}

JS_PUBLIC_API(JSBool) JS_ValueToECMAInt32(JSContext *cx, jsval v, int32 *ip)
{
    return js_ValueToECMAInt32(cx, v, ip);
}

JS_PUBLIC_API(JSBool) JS_ValueToECMAUint32(JSContext *cx, jsval v, uint32 *ip)
{
    return js_ValueToECMAUint32(cx, v, ip);
}

JS_PUBLIC_API(JSBool) JS_ValueToInt32(JSContext *cx, jsval v, int32 *ip)
{
    return js_ValueToInt32(cx, v, ip);
}

JS_PUBLIC_API(JSBool) JS_ValueToUint16(JSContext *cx, jsval v, uint16 *ip)
{
    return js_ValueToUint16(cx, v, ip);
}

JS_PUBLIC_API(JSBool) JS_ValueToBoolean(JSContext *cx, jsval v, JSBool *bp)
{
    return js_ValueToBoolean(cx, v, bp);
}

JS_PUBLIC_API(JSType) JS_TypeOfValue(JSContext *, jsval v)
{
    // The tagged kinds are ruled out first, because what is left must be an object reference
    // before JSVAL_TO_OBJECT may unpack it. Null passes as an object reference and is reported as
    // an object, as typeof does.
    if (JSVAL_IS_VOID(v))
        return JSTYPE_VOID;
    if (JSVAL_IS_NUMBER(v))
        return JSTYPE_NUMBER;
    if (JSVAL_IS_STRING(v))
        return JSTYPE_STRING;
    if (JSVAL_IS_BOOLEAN(v))
        return JSTYPE_BOOLEAN;
    JSObject *obj = JSVAL_TO_OBJECT(v);
    if (!obj)
        return JSTYPE_OBJECT;
    // An object with an operations table of its own is a function if that table has a call entry.
    // Native objects share js_ObjectOps, so for them the table tells nothing and the class must be
    // asked.
    JSObjectOps *ops = obj->map->ops;
    if (ops != &js_ObjectOps)
        return ops->call ? JSTYPE_FUNCTION : JSTYPE_OBJECT;
    JSClass *clasp = OBJ_GET_CLASS(obj);
    // Function objects are named explicitly, so they count as functions even if their class has no
    // call hook.
    return (clasp->call || clasp == &js_FunctionClass) ? JSTYPE_FUNCTION : JSTYPE_OBJECT;
}

JS_PUBLIC_API(const char *) JS_GetTypeName(JSContext *, JSType type)
{
    // The type indexes a table, so a value outside it gets null instead of a read past the end.
    if (type < 0 || type >= JSTYPE_LIMIT)
        return NULL;
    return js_type_str[type];
}

/* Memory, roots and collection. */

void *js_malloc(JSContext *cx, size_t nbytes)
{
    void *p = rt_malloc(nbytes);
    if (!p)
        JS_ReportOutOfMemory(cx);
    // Adds up the bytes asked for through js_malloc and js_realloc. JS_free does not lower it, so
    // it is not a measure of memory still held.
    cx->runtime->gcMallocBytes += (uint32)nbytes;
    return p;
}

void *js_realloc(JSContext *cx, void *p, size_t nbytes)
{
    // A null block is routed to rt_malloc, so callers can grow a buffer from nothing with this one
    // function.
    p = p ? rt_realloc(p, nbytes) : rt_malloc(nbytes);
    if (!p)
        JS_ReportOutOfMemory(cx);
    // Counts the whole new size, not the growth: taking a block from 100 to 150 bytes adds 150.
    cx->runtime->gcMallocBytes += (uint32)nbytes;
    return p;
}

JS_PUBLIC_API(void *) JS_malloc(JSContext *cx, uint16 nbytes)
{
    // The public size is 16 bits wide, so an embedder can ask for at most 65,535 bytes here.
    // Engine code that needs more calls js_malloc, which takes a size_t.
    return js_malloc(cx, nbytes);
}

JS_PUBLIC_API(void *) JS_realloc(JSContext *cx, void *p, uint16 nbytes)
{
    return js_realloc(cx, p, nbytes);
}

JS_PUBLIC_API(void) JS_free(JSContext *, void *p)
{
    if (p)
        rt_free(p);
}

JS_PUBLIC_API(char *) JS_strdup(JSContext *cx, const char *s)
{
    // The terminating 0 is part of the count and is copied with the text. The caller owns the copy
    // and releases it with JS_free.
    size_t n = strlen(s) + 1;
    char *p = (char *)js_malloc(cx, n);
    if (p)
        memcpy(p, s, n);
    return p;
}

JS_PUBLIC_API(jsdouble *) JS_NewDouble(JSContext *cx, jsdouble d)
{
    return js_NewDouble(cx, d);
}

JS_PUBLIC_API(JSBool) JS_NewDoubleValue(JSContext *cx, jsdouble d, jsval *rval)
{
    return js_NewDoubleValue(cx, d, rval);
}

JS_PUBLIC_API(JSBool) JS_NewNumberValue(JSContext *cx, jsdouble d, jsval *rval)
{
    return js_NewNumberValue(cx, d, rval);
}

JS_PUBLIC_API(JSBool) JS_AddRoot(JSContext *cx, void *rp)
{
    // What is registered is the address of the variable that holds the reference, not the
    // reference. The variable may be reassigned freely, but it must be removed as a root before it
    // goes out of scope.
    return js_AddRoot(cx, rp, NULL);
}

JS_PUBLIC_API(JSBool) JS_AddNamedRoot(JSContext *cx, void *rp, const char *name)
{
    return js_AddRoot(cx, rp, name);
}

JS_PUBLIC_API(JSBool) JS_RemoveRoot(JSContext *cx, void *rp)
{
    return js_RemoveRoot(cx, rp);
}

JS_PUBLIC_API(JSBool) JS_LockGCThing(JSContext *cx, void *thing)
{
    // The inner call answers true or false without a message the caller could rely on, so the
    // failure is reported here.
    if (js_LockGCThing(cx, thing))
        return JS_TRUE;
    JS_ReportError(cx, "can't lock memory");
    return JS_FALSE;
}

JS_PUBLIC_API(JSBool) JS_UnlockGCThing(JSContext *cx, void *thing)
{
    if (js_UnlockGCThing(cx, thing))
        return JS_TRUE;
    JS_ReportError(cx, "can't unlock memory");
    return JS_FALSE;
}

JS_PUBLIC_API(void) JS_GC(JSContext *cx)
{
    // Running frames keep their values in the stack pool, so it is given back just when no frame
    // is active.
    if (!cx->fp)
        PR_FinishArenaPool(&cx->stackPool);
    // These two pools are emptied whatever is running, so no caller may hold memory from them,
    // such as a compile's temporaries, across this call. It is done before the collection itself.
    PR_FinishArenaPool(&cx->codePool);
    PR_FinishArenaPool(&cx->tempPool);
    js_ForceGC(cx);
}

JS_PUBLIC_API(void) JS_MaybeGC(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    uint32 bytes = rt->gcBytes, last = rt->gcLastBytes;
    // Collects when the heap is over 8,192 bytes and has grown by more than half since the last
    // collection. With 20,000 bytes left last time, 30,000 in use does nothing and 30,001
    // collects. After a last size of 0 just the floor applies.
    if (bytes > 8192 && bytes > last + last / 2)
        JS_GC(cx);
}

JS_PUBLIC_API(JSGCCallback) JS_SetGCCallback(JSContext *cx, JSGCCallback cb)
{
    // The callback belongs to the runtime, so setting it through one context replaces it for all
    // of them. The old one is returned so that a caller can chain to it or restore it.
    JSGCCallback old = cx->runtime->gcCallback;
    cx->runtime->gcCallback = cb;
    return old;
}

JS_PUBLIC_API(uint16) JS_SetGCStress(JSRuntime *rt, uint16 level)
{
    uint16 old = rt->gcStress;
    rt->gcStress = level;
    return old;
}

/* Default class hooks. */

JS_PUBLIC_API(JSBool) JS_PropertyStub(JSContext *, JSObject *, jsval, jsval *)
{
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_EnumerateStub(JSContext *, JSObject *)
{
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_ResolveStub(JSContext *, JSObject *, jsval)
{
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_ConvertStub(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    // The hook succeeds whatever the valueOf attempt came to; its outcome shows in *vp.
    js_CallValueOfQuietly(cx, obj, type, vp);
    return JS_TRUE;
}

JS_PUBLIC_API(void) JS_FinalizeStub(JSContext *, JSObject *) {}

/* Names and ids. */

static JSAtom *api_atomize(JSContext *cx, const char *name)
{
    size_t n = strlen(name);
    // Tested before the length is narrowed to 16 bits. Without this a name of 65,537 characters
    // would be cut to a length of 1 and silently name a different property.
    if (n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return js_Atomize(cx, name, (uint16)n, 0);
}

static JSAtom *api_atomize_chars(JSContext *cx, const jschar *name, size_t namelen)
{
    // A length of -1 means that the name ends in 0 and is to be measured here. As in api_atomize,
    // the limit is checked before the narrowing cast.
    if (namelen == (size_t)-1)
        namelen = js_strlen(name);
    if (namelen > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return js_AtomizeChars(cx, name, (uint16)namelen, 0);
}

/* The id of an 8-bit name, or of the index it stands for under
 * JSPROP_INDEX. */
static JSBool api_name_id(JSContext *cx, const char *name, uintn attrs, jsid *idp)
{
    // Under JSPROP_INDEX the pointer itself carries the number: a name of (const char *)5 stands
    // for element 5 and is not read as text. The define calls for 8-bit names and JS_DefineObject
    // come through here; the lookup, get, set and delete calls atomize the name directly and know
    // no such form.
    if (attrs & JSPROP_INDEX) {
        *idp = INT_TO_JSVAL((jsint)(prword)name);
        return JS_TRUE;
    }
    JSAtom *atom = api_atomize(cx, name);
    if (!atom)
        return JS_FALSE;
    *idp = ATOM_TO_JSID(atom);
    return JS_TRUE;
}

/* Functions. */

JS_PUBLIC_API(JSFunction *) JS_DefineFunction(JSContext *cx, JSObject *obj, const char *name,
                                              JSNative call, uintn nargs, uintn attrs)
{
    JSAtom *atom = api_atomize(cx, name);
    // The parameter count is stored in 8 bits, so nargs must not be above 255.
    return atom ? js_DefineFunctionProperty(cx, obj, atom, call, (uint8)nargs, attrs) : NULL;
}

JS_PUBLIC_API(JSBool) JS_DefineFunctions(JSContext *cx, JSObject *obj, JSFunctionSpec *fs)
{
    // The table ends at the entry with a null name. After a failure the functions defined so far
    // stay on the object; JS_InitClass deals with that by unlinking the whole class.
    for (; fs->name; fs++) {
        JSFunction *fun = JS_DefineFunction(cx, obj, fs->name, fs->call, fs->nargs, fs->flags);
        if (!fun)
            return JS_FALSE;
        // The extra count is not a parameter of JS_DefineFunction, so it is set on the function
        // once that exists.
        fun->extra = fs->extra;
    }
    return JS_TRUE;
}

JS_PUBLIC_API(const char *) JS_GetFunctionName(JSFunction *fun)
{
    // The result is not null, even for a function without a name, so callers can put it straight
    // into a message.
    return fun->atom ? JS_GetStringBytes(ATOM_TO_STRING(fun->atom)) : "anonymous";
}

JS_PUBLIC_API(JSFunction *) JS_NewFunction(JSContext *cx, JSNative call, uintn nargs,
                                           uintn flags, JSObject *parent, const char *name)
{
    JSAtom *atom = NULL;
    // A null name is allowed and makes a nameless function; just a name that cannot be atomized is
    // a failure. Unlike JS_DefineFunction this binds the function to no property, so the caller
    // must keep it reachable.
    if (name && !(atom = api_atomize(cx, name)))
        return NULL;
    return js_NewFunction(cx, NULL, call, nargs, flags, parent, atom);
}

JS_PUBLIC_API(JSObject *) JS_CloneFunctionObject(JSContext *cx, JSObject *funobj,
                                                 JSObject *parent)
{
    // An object of another class is refused with a null result and no error report.
    if (OBJ_GET_CLASS(funobj) != &js_FunctionClass)
        return NULL;
    // The original becomes the clone's prototype, so properties set on the original show through
    // the clone. Both objects end up with the same JSFunction.
    JSObject *clone = js_NewObject(cx, &js_FunctionClass, funobj, parent);
    if (!clone)
        return NULL;
    JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, funobj);
    if (!js_AttachFunctionObject(cx, fun, clone)) {
        // The newborn slot keeps the latest object alive until it is linked somewhere. Clearing it
        // lets the next collection take the half-made clone.
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    return clone;
}

JS_PUBLIC_API(JSObject *) JS_GetFunctionObject(JSFunction *fun)
{
    return fun->object;
}

/* Compiling and running.  The compile raises the collector's keep-atoms
 * count: parse trees and the generator's atom list hold atoms that nothing
 * marks until the script's atom map does. */

/* Runs an 8-bit text through a 16-bit entry point, widened byte by byte. */
template <typename Result, typename Compile>
static Result api_widened(JSContext *cx, const char *bytes, uint16 length, Result failed,
                          Compile compile)
{
    // The copy is made for this one call and freed after it whatever the outcome, so nothing that
    // compile returns may point into it. If the copy cannot be made, compile is not called and the
    // caller's own failure value is returned.
    jschar *chars = js_BytesToChars(cx, bytes, length);
    if (!chars)
        return failed;
    Result result = compile(chars);
    JS_free(cx, chars);
    return result;
}

/* Compiles a text of any length; the embedding's entry points below keep
 * their 16-bit lengths, the friend's long form does not. */
static JSScript *api_compile(JSContext *cx, JSObject *obj, JSPrincipals *principals,
                             const jschar *chars, size_t length, const char *filename,
                             uintn lineno)
{
    // Taken before the token stream is made, so that releasing to this mark gives back the
    // stream's arena memory along with the rest.
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    JSTokenStream *ts = js_NewTokenStream(cx, chars, length, filename, lineno, principals);
    if (!ts)
        return NULL;
    JSRuntime *rt = cx->runtime;
    // From here to the matching decrement there must be no early return; a count left raised would
    // keep the collector from freeing atoms.
    rt->gcKeepAtoms++;
    JSScript *script = NULL;
    JSCodeGenerator cg;
    if (js_InitCodeGenerator(cx, &cg, ts->filename, ts->lineno, ts->principals)) {
        // A script is made just from a parse that succeeded. Otherwise script stays null and the
        // cleanup below is the same.
        if (js_Parse(cx, obj, ts, &cg))
            script = js_NewScriptFromCG(cx, &cg, NULL);
        // Hands the earlier mark to the generator, so that resetting it also gives back what the
        // token stream took. That is why this branch has no release of its own.
        cg.tempMark = mark;
        // The stream is closed before the arena goes back to the mark, here and in the other
        // branch, since closing still needs the stream.
        js_CloseTokenStream(cx, ts);
        js_ResetCodeGenerator(cx, &cg);
    } else {
        js_CloseTokenStream(cx, ts);
        PR_ARENA_RELEASE(&cx->tempPool, mark);
    }
    rt->gcKeepAtoms--;
    return script;
}

JS_PUBLIC_API(JSScript *) JS_CompileUCScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                          JSPrincipals *principals,
                                                          const jschar *chars, uint16 length,
                                                          const char *filename, uintn lineno)
{
    return api_compile(cx, obj, principals, chars, length, filename, lineno);
}

JS_PUBLIC_API(JSScript *) JS_CompileUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                             uint16 length, const char *filename, uintn lineno)
{
    return JS_CompileUCScriptForPrincipals(cx, obj, NULL, chars, length, filename, lineno);
}

JS_PUBLIC_API(JSScript *) JS_CompileScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                        JSPrincipals *principals,
                                                        const char *bytes, uint16 length,
                                                        const char *filename, uintn lineno)
{
    // The text is widened first and then takes the 16-bit route, so both kinds of source share one
    // compile path. One byte makes one unit, so the length carries over unchanged.
    return api_widened(cx, bytes, length, (JSScript *)NULL, [&](jschar *chars) {
        return JS_CompileUCScriptForPrincipals(cx, obj, principals, chars, length, filename,
                                               lineno);
    });
}

JS_PUBLIC_API(JSScript *) JS_CompileScript(JSContext *cx, JSObject *obj, const char *bytes,
                                           uint16 length, const char *filename, uintn lineno)
{
    return JS_CompileScriptForPrincipals(cx, obj, NULL, bytes, length, filename, lineno);
}

/* Defines the named parameters of a function being compiled from text. */
static JSBool api_define_parameters(JSContext *cx, JSFunction *fun, uintn nargs,
                                    const char **argnames)
{
    for (uintn i = 0; i < nargs; i++) {
        JSAtom *atom = api_atomize(cx, argnames[i]);
        JSProperty *prop;
        // Each parameter is a property under its name whose id is then replaced by its position,
        // so the shared getter and setter are told which argument to reach. For a function of (a,
        // b), a gets 0 and b gets 1.
        if (!atom || !js_DefineProperty(cx, fun->object, ATOM_TO_JSID(atom), JSVAL_VOID,
                                        js_GetArgumentProperty, js_SetArgumentProperty,
                                        JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop))
            return JS_FALSE;
        ((JSScopeProperty *)prop)->id = INT_TO_JSVAL(i);
        // The define call handed the property back held. It is let go after the id is changed, not
        // before, and once for each parameter.
        OBJ_DROP_PROPERTY(cx, fun->object, prop);
    }
    return JS_TRUE;
}

JS_PUBLIC_API(JSFunction *) JS_CompileUCFunctionForPrincipals(JSContext *cx, JSObject *obj,
                                                              JSPrincipals *principals,
                                                              const char *name, uintn nargs,
                                                              const char **argnames,
                                                              const jschar *chars,
                                                              uint16 length,
                                                              const char *filename,
                                                              uintn lineno)
{
    // The count is stored in 8 bits further down: 256 would become 0 and the function would lose
    // its parameters.
    if (nargs > 255) {
        JS_ReportError(cx, "too many formal parameters");
        return NULL;
    }
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    JSTokenStream *ts = js_NewTokenStream(cx, chars, length, filename, lineno, principals);
    if (!ts)
        return NULL;
    JSRuntime *rt = cx->runtime;
    rt->gcKeepAtoms++;
    JSAtom *atom = api_atomize(cx, name);
    // The function is put on obj with no native and no body yet; the steps below fill it in. A
    // failure after this point must therefore take the property away again.
    JSFunction *fun = atom ? js_DefineFunctionProperty(cx, obj, atom, NULL, (uint8)nargs, 0)
                           : NULL;
    // The parameters are defined before the body is compiled, because the body's names are matched
    // against them. A body that uses a parameter would otherwise not find it.
    if (fun && !(api_define_parameters(cx, fun, nargs, argnames) &&
                 js_CompileFunctionBody(cx, ts, fun))) {
        jsval junk;
        // Removes the unfinished function so that scripts cannot call it. The value that delete
        // produces is of no interest here.
        OBJ_DELETE_PROPERTY(cx, obj, ATOM_TO_JSID(atom), &junk);
        fun = NULL;
    }
    // Runs after success and failure alike: close the stream, release the arena, then lower the
    // count raised above. The function keeps its own compiled script, so nothing it needs may
    // remain in the arena.
    js_CloseTokenStream(cx, ts);
    PR_ARENA_RELEASE(&cx->tempPool, mark);
    rt->gcKeepAtoms--;
    return fun;
}

JS_PUBLIC_API(JSFunction *) JS_CompileUCFunction(JSContext *cx, JSObject *obj, const char *name,
                                                 uintn nargs, const char **argnames,
                                                 const jschar *chars, uint16 length,
                                                 const char *filename, uintn lineno)
{
    return JS_CompileUCFunctionForPrincipals(cx, obj, NULL, name, nargs, argnames, chars,
                                             length, filename, lineno);
}

JS_PUBLIC_API(JSFunction *) JS_CompileFunctionForPrincipals(JSContext *cx, JSObject *obj,
                                                            JSPrincipals *principals,
                                                            const char *name, uintn nargs,
                                                            const char **argnames,
                                                            const char *bytes, uint16 length,
                                                            const char *filename,
                                                            uintn lineno)
{
    return api_widened(cx, bytes, length, (JSFunction *)NULL, [&](jschar *chars) {
        return JS_CompileUCFunctionForPrincipals(cx, obj, principals, name, nargs, argnames,
                                                 chars, length, filename, lineno);
    });
}

JS_PUBLIC_API(JSFunction *) JS_CompileFunction(JSContext *cx, JSObject *obj, const char *name,
                                               uintn nargs, const char **argnames,
                                               const char *bytes, uint16 length,
                                               const char *filename, uintn lineno)
{
    return JS_CompileFunctionForPrincipals(cx, obj, NULL, name, nargs, argnames, bytes, length,
                                           filename, lineno);
}

JS_PUBLIC_API(JSObject *) JS_NewScriptObject(JSContext *cx, JSScript *script)
{
    JSObject *obj = js_NewObject(cx, &js_ScriptClass, NULL, NULL);
    // The link goes both ways, from the object's private slot to the script and from the script
    // back to the object. A null script is allowed and gives an object with nothing to run.
    if (obj && script) {
        JS_SetPrivate(cx, obj, script);
        script->object = obj;
    }
    return obj;
}

JS_PUBLIC_API(void) JS_DestroyScript(JSContext *cx, JSScript *script)
{
    js_DestroyScript(cx, script);
}

JS_PUBLIC_API(JSBool) JS_ExecuteScript(JSContext *cx, JSObject *obj, JSScript *script,
                                       jsval *rval)
{
    return js_Execute(cx, obj, script, NULL, NULL, 0, rval);
}

/* Compiles and runs a text of any length, the script destroyed after. */
static JSBool api_evaluate(JSContext *cx, JSObject *obj, JSPrincipals *principals,
                           const jschar *chars, size_t length, const char *filename,
                           uintn lineno, jsval *rval)
{
    JSScript *script = api_compile(cx, obj, principals, chars, length, filename, lineno);
    if (!script)
        return JS_FALSE;
    // The result is kept aside so that the script is destroyed after a failed run as well as after
    // a good one.
    JSBool ok = JS_ExecuteScript(cx, obj, script, rval);
    JS_DestroyScript(cx, script);
    return ok;
}

JS_PUBLIC_API(JSBool) JS_EvaluateUCScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                       JSPrincipals *principals,
                                                       const jschar *chars, uint16 length,
                                                       const char *filename, uintn lineno,
                                                       jsval *rval)
{
    return api_evaluate(cx, obj, principals, chars, length, filename, lineno, rval);
}

JS_FRIEND_API(JSBool) js_EvaluateLongUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                              size_t length, const char *filename,
                                              uintn lineno, jsval *rval)
{
    // The length stays a size_t all the way to the token stream, so texts of more than 65,535
    // units can be run through here. There are no principals.
    return api_evaluate(cx, obj, NULL, chars, length, filename, lineno, rval);
}

JS_PUBLIC_API(JSBool) JS_EvaluateUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                          uint16 length, const char *filename, uintn lineno,
                                          jsval *rval)
{
    return JS_EvaluateUCScriptForPrincipals(cx, obj, NULL, chars, length, filename, lineno,
                                            rval);
}

JS_PUBLIC_API(JSBool) JS_EvaluateScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                     JSPrincipals *principals,
                                                     const char *bytes, uint16 length,
                                                     const char *filename, uintn lineno,
                                                     jsval *rval)
{
    return api_widened(cx, bytes, length, JS_FALSE, [&](jschar *chars) {
        return JS_EvaluateUCScriptForPrincipals(cx, obj, principals, chars, length, filename,
                                                lineno, rval);
    });
}

JS_PUBLIC_API(JSBool) JS_EvaluateScript(JSContext *cx, JSObject *obj, const char *bytes,
                                        uint16 length, const char *filename, uintn lineno,
                                        jsval *rval)
{
    return JS_EvaluateScriptForPrincipals(cx, obj, NULL, bytes, length, filename, lineno, rval);
}

JS_PUBLIC_API(JSBool) JS_CallFunctionValue(JSContext *cx, JSObject *obj, jsval fval,
                                           uintn argc, jsval *argv, jsval *rval)
{
    return js_CallFunctionValue(cx, obj, fval, argc, argv, rval);
}

JS_PUBLIC_API(JSBool) JS_CallFunction(JSContext *cx, JSObject *obj, JSFunction *fun, uintn argc,
                                      jsval *argv, jsval *rval)
{
    return js_CallFunctionValue(cx, obj, OBJECT_TO_JSVAL(fun->object), argc, argv, rval);
}

JS_PUBLIC_API(JSBool) JS_CallFunctionName(JSContext *cx, JSObject *obj, const char *name,
                                          uintn argc, jsval *argv, jsval *rval)
{
    jsval fval;
    // obj is used twice: the function is looked up on it, prototypes included, and it is the this
    // object of the call. If the lookup fails, nothing is called.
    return JS_GetProperty(cx, obj, name, &fval) &&
           js_CallFunctionValue(cx, obj, fval, argc, argv, rval);
}

JS_PUBLIC_API(JSBranchCallback) JS_SetBranchCallback(JSContext *cx, JSBranchCallback cb)
{
    // Kept per context, unlike the collector's callback; each context that needs interrupting must
    // set its own.
    JSBranchCallback old = cx->branchCallback;
    cx->branchCallback = cb;
    return old;
}

JS_PUBLIC_API(JSBool) JS_IsRunning(JSContext *cx)
{
    return cx->fp != NULL;
}

JS_PUBLIC_API(JSBool) JS_IsConstructing(JSContext *cx)
{
    return cx->fp && cx->fp->constructing;
}

JS_PUBLIC_API(JSBool) JS_IsAssigning(JSContext *cx)
{
    JSStackFrame *fp = cx->fp;
    // Looks at the instruction the current frame stands on and asks the opcode table whether it is
    // one that sets. A frame without a program counter answers false. A getter or resolve hook can
    // use this to tell a read from the start of an assignment.
    return fp && fp->pc && (js_OpcodeInfoTable[*fp->pc].format & OPFMT_SET) != 0;
}

/* Classes and objects. */

JS_PUBLIC_API(JSObject *) JS_InitClass(JSContext *cx, JSObject *obj, JSObject *parent_proto,
                                       JSClass *clasp, JSNative constructor, uintn nargs,
                                       JSPropertySpec *ps, JSFunctionSpec *fs,
                                       JSPropertySpec *static_ps, JSFunctionSpec *static_fs)
{
    // Makes the prototype, publishes the class on obj under its name, then fills in the tables.
    // With a constructor, the name refers to the constructor function and static members go on
    // that; without one, the name refers to the prototype, which takes both kinds.
    JSAtom *atom = api_atomize(cx, clasp->name);
    if (!atom)
        return NULL;
    JSObject *proto = js_NewObject(cx, clasp, parent_proto, obj);
    /* Rooted until linked: making the constructor allocates more objects. */
    if (!proto || !js_AddRoot(cx, &proto, "JS_InitClass prototype"))
        return NULL;

    // Tells the cleanup whether obj already has the class name and must lose it. It and the locals
    // after it are declared here because the jumps to the label may not pass over an
    // initialization.
    JSBool named = JS_FALSE;
    JSObject *ctor;
    jsval junk;
    if (constructor) {
        JSFunction *fun = js_DefineFunctionProperty(cx, obj, atom, constructor, (uint8)nargs, 0);
        if (!fun)
            goto bad;
        named = JS_TRUE;
        ctor = fun->object;
        // The link to the prototype is read-only and permanent, so scripts can neither replace nor
        // delete it.
        if (!js_SetClassPrototype(cx, ctor, proto, JSPROP_READONLY | JSPROP_PERMANENT))
            goto bad;
        // True when the class being set up is that of functions themselves: the constructor is
        // then an instance of it, created before its prototype was in place. It is linked to the
        // new prototype by hand.
        if (OBJ_GET_CLASS(ctor) == clasp) {
            js_MarkPrototype(proto);
            OBJ_SET_SLOT(ctor, JSSLOT_PROTO, OBJECT_TO_JSVAL(proto));
        }
    } else {
        if (!OBJ_DEFINE_PROPERTY(cx, obj, ATOM_TO_JSID(atom), OBJECT_TO_JSVAL(proto), NULL,
                                 NULL, 0, NULL))
            goto bad;
        named = JS_TRUE;
        // Makes the static tables below land on the prototype, as there is no constructor to carry
        // them.
        ctor = proto;
    }
    // Null tables are skipped. The static ones are handled last, through ctor, which both branches
    // above have set.
    if ((ps && !JS_DefineProperties(cx, proto, ps)) ||
        (fs && !JS_DefineFunctions(cx, proto, fs)) ||
        (static_ps && !JS_DefineProperties(cx, ctor, static_ps)) ||
        (static_fs && !JS_DefineFunctions(cx, ctor, static_fs)))
        goto bad;
    // By now the prototype is reachable from obj, directly or through the constructor, so the
    // temporary root can go. It must go before the return, since it is the address of a local.
    js_RemoveRoot(cx, &proto);
    return proto;

bad:
    // Undoes the steps that were done: the name is taken off obj if it was set, the root is
    // removed, and the newborn slot is cleared so that the prototype can be collected.
    if (named)
        OBJ_DELETE_PROPERTY(cx, obj, ATOM_TO_JSID(atom), &junk);
    js_RemoveRoot(cx, &proto);
    cx->newborn[GCX_OBJECT] = NULL;
    return NULL;
}

JS_PUBLIC_API(JSClass *) JS_GetClass(JSObject *obj)
{
    return OBJ_GET_CLASS(obj);
}

JS_PUBLIC_API(JSBool) JS_InstanceOf(JSContext *cx, JSObject *obj, JSClass *clasp, jsval *argv)
{
    // Compares the class exactly; prototypes are not searched. A caller that passes argv wants a
    // failed check reported, one that passes null just wants the answer.
    if (OBJ_GET_CLASS(obj) == clasp)
        return JS_TRUE;
    if (argv) {
        // For a getTime method of a class Date applied to a String object the message is
        // "Date.prototype.getTime called on incompatible String". If the callee has no name to
        // give, that failure has been reported already.
        const char *name = api_callee_name(cx, argv);
        if (name)
            JS_ReportError(cx, "%s.prototype.%s called on incompatible %s", clasp->name, name,
                           OBJ_GET_CLASS(obj)->name);
    }
    return JS_FALSE;
}

JS_PUBLIC_API(void *) JS_GetPrivate(JSContext *, JSObject *obj)
{
    return OBJ_GET_PRIVATE(obj);
}

JS_PUBLIC_API(JSBool) JS_SetPrivate(JSContext *, JSObject *obj, void *data)
{
    // Overwrites the slot without freeing what was there; the embedder must release old data
    // itself.
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, PRIVATE_TO_JSVAL(data));
    return JS_TRUE;
}

JS_PUBLIC_API(void *) JS_GetInstancePrivate(JSContext *cx, JSObject *obj, JSClass *clasp,
                                           jsval *argv)
{
    // Null can mean the wrong class or an instance whose private data is null. With argv given,
    // the wrong class has also been reported.
    if (!JS_InstanceOf(cx, obj, clasp, argv))
        return NULL;
    return JS_GetPrivate(cx, obj);
}

static JSObject *api_slot_object(JSObject *obj, uintn slot)
{
    JSObject *other = JSVAL_TO_OBJECT(OBJ_GET_SLOT(obj, slot));
    // An object that has no map is treated as absent, so callers do not get a link to something
    // that cannot be used as an object.
    return other && other->map ? other : NULL;
}

/*
 * An object still sharing its prototype's scope would go on seeing that
 * prototype's properties as its own after a relink; it gets an own scope
 * first.
 */
static JSBool api_relink(JSContext *cx, JSObject *obj, uintn slot, JSObject *other)
{
    JSObjectMap *map = obj->map;
    // The scope records the object it belongs to, and a different one there means it is shared.
    // The cast to JSScope holds just for native maps, so that test must come first.
    if (MAP_IS_NATIVE(map) && ((JSScope *)map)->object != obj && !js_MakeScopeOwn(cx, obj))
        return JS_FALSE;
    // The link is changed after the scope is settled, so running out of memory leaves the object
    // as it was.
    OBJ_SET_SLOT(obj, slot, OBJECT_TO_JSVAL(other));
    return JS_TRUE;
}

JS_PUBLIC_API(JSObject *) JS_GetPrototype(JSContext *, JSObject *obj)
{
    return api_slot_object(obj, JSSLOT_PROTO);
}

JS_PUBLIC_API(JSBool) JS_SetPrototype(JSContext *cx, JSObject *obj, JSObject *proto)
{
    /* The cache's entries for ids an object lacks were made for its old
     * prototype chain: the new one may hold them. */
    if (OBJ_GET_SLOT(obj, JSSLOT_PROTO) != OBJECT_TO_JSVAL(proto))
        js_ClearPropertyCache(cx);
    js_MarkPrototype(proto);
    return api_relink(cx, obj, JSSLOT_PROTO, proto);
}

JS_PUBLIC_API(JSObject *) JS_GetParent(JSContext *, JSObject *obj)
{
    return api_slot_object(obj, JSSLOT_PARENT);
}

JS_PUBLIC_API(JSBool) JS_SetParent(JSContext *cx, JSObject *obj, JSObject *parent)
{
    // No cache is cleared here, unlike in JS_SetPrototype: looking up a property on an object
    // follows its prototypes, not its parent.
    return api_relink(cx, obj, JSSLOT_PARENT, parent);
}

JS_PUBLIC_API(JSObject *) JS_GetConstructor(JSContext *cx, JSObject *proto)
{
    jsval cval;
    if (!OBJ_GET_PROPERTY(cx, proto, ATOM_TO_JSID(cx->runtime->atomState.constructorAtom),
                          &cval))
        return NULL;
    // The primitive test also catches null and must come before the value is unpacked as an
    // object. A constructor property that scripts have replaced with something other than a
    // function gives an error here.
    if (JSVAL_IS_PRIMITIVE(cval) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(cval)) != &js_FunctionClass) {
        JS_ReportError(cx, "%s has no constructor", OBJ_GET_CLASS(proto)->name);
        return NULL;
    }
    return JSVAL_TO_OBJECT(cval);
}

JS_PUBLIC_API(JSObject *) JS_NewObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                       JSObject *parent)
{
    return js_NewObject(cx, clasp, proto, parent);
}

JS_PUBLIC_API(JSObject *) JS_ConstructObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                             JSObject *parent)
{
    return js_ConstructObject(cx, clasp, proto, parent);
}

JS_PUBLIC_API(JSObject *) JS_DefineObject(JSContext *cx, JSObject *obj, const char *name,
                                          JSClass *clasp, JSObject *proto, uintn attrs)
{
    // The object the property goes on is also the new object's parent.
    JSObject *nobj = js_NewObject(cx, clasp, proto, obj);
    if (!nobj)
        return NULL;
    jsid id;
    if (!api_name_id(cx, name, attrs, &id) ||
        !OBJ_DEFINE_PROPERTY(cx, obj, id, OBJECT_TO_JSVAL(nobj), NULL, NULL, attrs, NULL)) {
        // Nothing refers to the new object yet but the newborn slot, so clearing that is enough to
        // let it be collected.
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    return nobj;
}

/* Properties. */

static JSBool api_define(JSContext *cx, JSObject *obj, jsid id, jsval value,
                         JSPropertyOp getter, JSPropertyOp setter, uintn attrs,
                         JSBool tiny, int8 tinyid)
{
    JSProperty *prop = NULL;
    // The property is asked for just when a tiny id has to be stored in it. With a null pointer
    // nothing is handed back, and so there is nothing to drop.
    if (!OBJ_DEFINE_PROPERTY(cx, obj, id, value, getter, setter, attrs, tiny ? &prop : NULL))
        return JS_FALSE;
    if (prop) {
        // Just native objects keep their properties as JSScopeProperty. On others the cast would
        // be wrong, so the property is defined and the tiny id is not stored.
        if (OBJ_IS_NATIVE(obj)) {
            JSScopeProperty *sprop = (JSScopeProperty *)prop;
            // Replaces the id that getter and setter receive, so one hook can serve many
            // properties with a switch on small numbers instead of comparing names. The attribute
            // bit records that this id is not the property's name.
            sprop->id = INT_TO_JSVAL(tinyid);
            sprop->attrs |= JSPROP_TINYID;
        }
        OBJ_DROP_PROPERTY(cx, obj, prop);
    }
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_DefineProperty(JSContext *cx, JSObject *obj, const char *name,
                                        jsval value, JSPropertyOp getter, JSPropertyOp setter,
                                        uintn attrs)
{
    jsid id;
    return api_name_id(cx, name, attrs, &id) &&
           api_define(cx, obj, id, value, getter, setter, attrs, JS_FALSE, 0);
}

JS_PUBLIC_API(JSBool) JS_DefinePropertyWithTinyId(JSContext *cx, JSObject *obj,
                                                  const char *name, int8 tinyid, jsval value,
                                                  JSPropertyOp getter, JSPropertyOp setter,
                                                  uintn attrs)
{
    jsid id;
    return api_name_id(cx, name, attrs, &id) &&
           api_define(cx, obj, id, value, getter, setter, attrs, JS_TRUE, tinyid);
}

JS_PUBLIC_API(JSBool) JS_DefineProperties(JSContext *cx, JSObject *obj, JSPropertySpec *ps)
{
    // The table ends at a null name. Each property starts out undefined, since its getter is
    // expected to supply the value. Properties defined before a failure stay.
    for (; ps->name; ps++) {
        if (!JS_DefinePropertyWithTinyId(cx, obj, ps->name, ps->tinyid, JSVAL_VOID, ps->getter,
                                         ps->setter, ps->flags))
            return JS_FALSE;
    }
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_DefineConstDoubles(JSContext *cx, JSObject *obj,
                                            JSConstDoubleSpec *cds)
{
    for (; cds->name; cds++) {
        jsval value;
        if (!js_NewNumberValue(cx, cds->dval, &value))
            return JS_FALSE;
        // Flags of 0 mean the default of read-only and permanent. An entry that wants other
        // attributes must therefore set at least one flag.
        uintn attrs = cds->flags ? cds->flags : JSPROP_READONLY | JSPROP_PERMANENT;
        if (!JS_DefineProperty(cx, obj, cds->name, value, NULL, NULL, attrs))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool api_lookup_value(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    JSObject *pobj;
    JSProperty *prop;
    // Reads the stored value without running a getter. A missing property gives undefined and
    // success, so it looks the same as one whose value is undefined. For an object that is not
    // native there is no slot to read, and true just says that the property exists.
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (!prop) {
        *vp = JSVAL_VOID;
        return JS_TRUE;
    }
    *vp = OBJ_IS_NATIVE(pobj) ? OBJ_GET_SLOT(pobj, ((JSScopeProperty *)prop)->slot)
                              : JSVAL_TRUE;
    // Dropped on pobj, the object where the property was found, which may be a prototype of obj.
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    return JS_TRUE;
}

// The macro returns from the function that uses it, with JS_FALSE if the name cannot be atomized.
// The body must contain the return for the normal case, as nothing follows it in the functions
// below. The do-while lets a use end in a semicolon like a statement.
#define API_WITH_ATOM(cx, name, idvar, body)                   \
    do {                                                       \
        JSAtom *atom_ = api_atomize(cx, name);                 \
        if (!atom_)                                            \
            return JS_FALSE;                                   \
        jsid idvar = ATOM_TO_JSID(atom_);                      \
        body;                                                  \
    } while (0)

JS_PUBLIC_API(JSBool) JS_LookupProperty(JSContext *cx, JSObject *obj, const char *name,
                                        jsval *vp)
{
    API_WITH_ATOM(cx, name, id, return api_lookup_value(cx, obj, id, vp));
}

JS_PUBLIC_API(JSBool) JS_GetProperty(JSContext *cx, JSObject *obj, const char *name, jsval *vp)
{
    API_WITH_ATOM(cx, name, id, return OBJ_GET_PROPERTY(cx, obj, id, vp));
}

JS_PUBLIC_API(JSBool) JS_SetProperty(JSContext *cx, JSObject *obj, const char *name, jsval *vp)
{
    API_WITH_ATOM(cx, name, id, return OBJ_SET_PROPERTY(cx, obj, id, vp));
}

JS_PUBLIC_API(JSBool) JS_DeleteProperty(JSContext *cx, JSObject *obj, const char *name)
{
    jsval junk;
    // The value of the delete itself is thrown away, so the result says just whether the operation
    // ran. A caller who needs that value uses JS_DeleteProperty2.
    return JS_DeleteProperty2(cx, obj, name, &junk);
}

JS_PUBLIC_API(JSBool) JS_DeleteProperty2(JSContext *cx, JSObject *obj, const char *name,
                                         jsval *rval)
{
    API_WITH_ATOM(cx, name, id, return OBJ_DELETE_PROPERTY(cx, obj, id, rval));
}

static JSBool api_attributes(JSContext *cx, JSObject *obj, const char *name, uintn *attrsp,
                             JSBool *foundp, JSBool set)
{
    // Serves both the getter and the setter of attributes: attrsp is written when reading and read
    // when setting. Just a property of obj itself counts. For one that is missing or inherited,
    // *foundp is false, attrsp is left alone and the call still succeeds.
    JSAtom *atom = api_atomize(cx, name);
    if (!atom)
        return JS_FALSE;
    jsid id = ATOM_TO_JSID(atom);
    JSObject *pobj;
    JSProperty *prop;
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (prop && pobj == obj) {
        *foundp = JS_TRUE;
        // The property must stay held while its attributes are used, so the result is saved and
        // the drop comes after.
        JSBool ok = set ? OBJ_SET_ATTRIBUTES(cx, obj, id, prop, attrsp)
                        : OBJ_GET_ATTRIBUTES(cx, obj, id, prop, attrsp);
        OBJ_DROP_PROPERTY(cx, obj, prop);
        return ok;
    }
    *foundp = JS_FALSE;
    // An inherited property was still handed over held, and it is dropped on the prototype that
    // owns it.
    if (prop)
        OBJ_DROP_PROPERTY(cx, pobj, prop);
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_GetPropertyAttributes(JSContext *cx, JSObject *obj, const char *name,
                                               uintn *attrsp, JSBool *foundp)
{
    return api_attributes(cx, obj, name, attrsp, foundp, JS_FALSE);
}

JS_PUBLIC_API(JSBool) JS_SetPropertyAttributes(JSContext *cx, JSObject *obj, const char *name,
                                               uintn attrs, JSBool *foundp)
{
    // attrs is this call's own copy, so passing its address cannot change anything of the
    // caller's.
    return api_attributes(cx, obj, name, &attrs, foundp, JS_TRUE);
}

/* Adds alias (an id) to obj's own scope for the property that name names. */
static JSBool api_alias(JSContext *cx, JSObject *obj, const char *name, jsid alias,
                        const char *aliasText, jsint aliasIndex)
{
    JSAtom *atom = api_atomize(cx, name);
    if (!atom)
        return JS_FALSE;
    // An alias is a second id for the same property record, so both names share one value and one
    // pair of hooks. This works just for a native object that holds the property itself; an
    // inherited one would need an entry in another object's scope and is refused.
    JSObject *pobj;
    JSProperty *prop;
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, ATOM_TO_JSID(atom), &pobj, &prop))
        return JS_FALSE;
    if (!prop) {
        // Aliasing a name that does not exist is an error, not a silent success as in the lookup
        // calls.
        js_ReportIsNotDefined(cx, name);
        return JS_FALSE;
    }
    if (pobj == obj && OBJ_IS_NATIVE(obj)) {
        JSScope *scope = OBJ_SCOPE(obj);
        // The record that already exists is passed in, so the scope adds an entry for the new id
        // instead of making a new property.
        JSBool ok = scope->ops->add(cx, scope, alias, (JSScopeProperty *)prop) != NULL;
        OBJ_DROP_PROPERTY(cx, obj, prop);
        return ok;
    }
    // Taken from pobj before the property is dropped, so the message names the class that really
    // holds it.
    const char *className = OBJ_GET_CLASS(pobj)->name;
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    // Named aliases pass their text; JS_AliasElement passes null and its index, which is printed
    // as a number.
    if (aliasText)
        JS_ReportError(cx, "can't alias %s to %s in class %s", aliasText, name, className);
    else
        JS_ReportError(cx, "can't alias %ld to %s in class %s", (long)aliasIndex, name,
                       className);
    return JS_FALSE;
}

JS_PUBLIC_API(JSBool) JS_AliasProperty(JSContext *cx, JSObject *obj, const char *name,
                                       const char *alias)
{
    JSAtom *aliasAtom = api_atomize(cx, alias);
    if (!aliasAtom)
        return JS_FALSE;
    return api_alias(cx, obj, name, ATOM_TO_JSID(aliasAtom), alias, 0);
}

JS_PUBLIC_API(JSBool) JS_DefineUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                          size_t namelen, jsval value, JSPropertyOp getter,
                                          JSPropertyOp setter, uintn attrs)
{
    // The calls for 16-bit names accept a namelen of -1 for text that ends in 0. They turn the
    // name into an atom in every case, so JSPROP_INDEX does not make the pointer a number here as
    // it does for 8-bit names.
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && api_define(cx, obj, ATOM_TO_JSID(atom), value, getter, setter, attrs,
                              JS_FALSE, 0);
}

JS_PUBLIC_API(JSBool) JS_DefineUCPropertyWithTinyId(JSContext *cx, JSObject *obj,
                                                    const jschar *name, size_t namelen,
                                                    int8 tinyid, jsval value,
                                                    JSPropertyOp getter, JSPropertyOp setter,
                                                    uintn attrs)
{
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && api_define(cx, obj, ATOM_TO_JSID(atom), value, getter, setter, attrs,
                              JS_TRUE, tinyid);
}

JS_PUBLIC_API(JSBool) JS_LookupUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                          size_t namelen, jsval *vp)
{
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && api_lookup_value(cx, obj, ATOM_TO_JSID(atom), vp);
}

JS_PUBLIC_API(JSBool) JS_GetUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                       size_t namelen, jsval *vp)
{
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && OBJ_GET_PROPERTY(cx, obj, ATOM_TO_JSID(atom), vp);
}

JS_PUBLIC_API(JSBool) JS_SetUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                       size_t namelen, jsval *vp)
{
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && OBJ_SET_PROPERTY(cx, obj, ATOM_TO_JSID(atom), vp);
}

JS_PUBLIC_API(JSBool) JS_DeleteUCProperty2(JSContext *cx, JSObject *obj, const jschar *name,
                                           size_t namelen, jsval *rval)
{
    JSAtom *atom = api_atomize_chars(cx, name, namelen);
    return atom && OBJ_DELETE_PROPERTY(cx, obj, ATOM_TO_JSID(atom), rval);
}

/* Elements. */

JS_PUBLIC_API(JSBool) JS_DefineElement(JSContext *cx, JSObject *obj, jsint index, jsval value,
                                       JSPropertyOp getter, JSPropertyOp setter, uintn attrs)
{
    // An element's id is the integer itself, so no atom has to be made and the operation on the
    // object is all that can fail.
    return OBJ_DEFINE_PROPERTY(cx, obj, INT_TO_JSVAL(index), value, getter, setter, attrs,
                               NULL);
}

JS_PUBLIC_API(JSBool) JS_AliasElement(JSContext *cx, JSObject *obj, const char *name,
                                      jsint alias)
{
    return api_alias(cx, obj, name, INT_TO_JSVAL(alias), NULL, alias);
}

JS_PUBLIC_API(JSBool) JS_LookupElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp)
{
    return api_lookup_value(cx, obj, INT_TO_JSVAL(index), vp);
}

JS_PUBLIC_API(JSBool) JS_GetElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp)
{
    return OBJ_GET_PROPERTY(cx, obj, INT_TO_JSVAL(index), vp);
}

JS_PUBLIC_API(JSBool) JS_SetElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp)
{
    return OBJ_SET_PROPERTY(cx, obj, INT_TO_JSVAL(index), vp);
}

JS_PUBLIC_API(JSBool) JS_DeleteElement(JSContext *cx, JSObject *obj, jsint index)
{
    jsval junk;
    return JS_DeleteElement2(cx, obj, index, &junk);
}

JS_PUBLIC_API(JSBool) JS_DeleteElement2(JSContext *cx, JSObject *obj, jsint index, jsval *rval)
{
    return OBJ_DELETE_PROPERTY(cx, obj, INT_TO_JSVAL(index), rval);
}

JS_PUBLIC_API(void) JS_ClearScope(JSContext *cx, JSObject *obj)
{
    JSObjectMap *map = obj->map;
    /* Only an own scope: a shared one holds the prototype's properties. */
    if (!MAP_IS_NATIVE(map) || ((JSScope *)map)->object != obj)
        return;
    // Empties the object in place: its element run and its named properties go, while the scope
    // stays attached to it.
    JSScope *scope = (JSScope *)map;
    js_FreeElementRun(cx, scope);
    scope->ops->clear(cx, scope);
    // The next property gets the first slot after those the class reserves, as in a new object.
    // The reserved slots, prototype and parent among them, are not touched.
    map->freeslot = JSSLOT_START(OBJ_GET_CLASS(obj));
}

JS_PUBLIC_API(JSIdArray *) JS_Enumerate(JSContext *cx, JSObject *obj)
{
    jsval state = JSVAL_NULL;
    jsid count;
    // Opening the enumeration yields a state and a count. If it fails, or the count is not an
    // integer, a state that was already made must still be destroyed.
    if (!OBJ_ENUMERATE(cx, obj, JSENUMERATE_INIT, &state, &count) || !JSVAL_IS_INT(count)) {
        if (state != JSVAL_NULL)
            OBJ_ENUMERATE(cx, obj, JSENUMERATE_DESTROY, &state, NULL);
        return NULL;
    }
    jsint length = JSVAL_TO_INT(count);
    // Space for the ids plus one more, which leaves room for the length field; for 3 ids that is 4
    // times the size of an id.
    uint32 nbytes = ((uint32)length + 1) * (uint32)sizeof(jsid);
    JSIdArray *ida = NULL;
    // A negative count would turn into a huge size, so it is treated as running out of memory and
    // takes the same exit.
    if (length >= 0)
        ida = (JSIdArray *)js_malloc(cx, nbytes);
    else
        JS_ReportOutOfMemory(cx);
    if (!ida) {
        OBJ_ENUMERATE(cx, obj, JSENUMERATE_DESTROY, &state, NULL);
        return NULL;
    }
    ida->length = length;
    jsint i = 0;
    // The object sets the state to null when it has no more ids, and has then released it. In all
    // other cases the state must be destroyed here.
    while (state != JSVAL_NULL) {
        // Stops before writing past the array. With a count of 2, two steps fill entries 0 and 1;
        // the third pass finds i at 2, closes the enumeration and does not ask for another id.
        if (i == length) {
            OBJ_ENUMERATE(cx, obj, JSENUMERATE_DESTROY, &state, NULL);
            break;
        }
        jsid id;
        if (!OBJ_ENUMERATE(cx, obj, JSENUMERATE_NEXT, &state, &id)) {
            // A failed step may or may not have given up the state, so it is destroyed just if it
            // is still there. The partly filled array is freed and the caller gets null.
            if (state != JSVAL_NULL)
                OBJ_ENUMERATE(cx, obj, JSENUMERATE_DESTROY, &state, NULL);
            JS_free(cx, ida);
            return NULL;
        }
        // The step that ends the enumeration also returns, but its id is no property, so it is not
        // stored.
        if (state != JSVAL_NULL)
            ida->vector[i++] = id;
    }
    return ida;
}

JS_PUBLIC_API(void) JS_DestroyIdArray(JSContext *cx, JSIdArray *ida)
{
    JS_free(cx, ida);
}

JS_PUBLIC_API(JSBool) JS_ValueToId(JSContext *cx, jsval v, jsid *idp)
{
    // An integer value is already a valid id. Anything else is turned into a string atom, so 1.5
    // names the property "1.5"; that conversion can fail.
    if (JSVAL_IS_INT(v)) {
        *idp = v;
        return JS_TRUE;
    }
    JSAtom *atom = js_StringAtomOfValue(cx, v);
    if (!atom)
        return JS_FALSE;
    *idp = ATOM_TO_JSID(atom);
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_IdToValue(JSContext *, jsid id, jsval *vp)
{
    *vp = js_IdToValue(id);
    return JS_TRUE;
}

JS_PUBLIC_API(JSBool) JS_CheckAccess(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode,
                                     jsval *vp, uintn *attrsp)
{
    return OBJ_CHECK_ACCESS(cx, obj, id, mode, vp, attrsp);
}

/* Strings. */

JS_PUBLIC_API(JSString *) JS_NewString(JSContext *cx, char *bytes, uint16 length)
{
    // On success the string takes over bytes, which must therefore come from JS_malloc and not be
    // used as the caller's own any more. On a null result the caller still owns them. The widened
    // copy is a second block, freed here if no string can be made.
    jschar *chars = js_BytesToChars(cx, bytes, length);
    if (!chars)
        return NULL;
    JSString *str = js_NewString(cx, chars, length, 0);
    if (!str) {
        JS_free(cx, chars);
        return NULL;
    }
    // The bytes are attached to the string as its 8-bit form. If that cannot be done they are
    // freed at once, because the caller has already given them up.
    if (!js_SetStringBytes(str, bytes, length))
        JS_free(cx, bytes);
    return str;
}

JS_PUBLIC_API(JSString *) JS_NewStringCopyN(JSContext *cx, const char *s, uint16 n)
{
    jschar *chars = js_BytesToChars(cx, s, n);
    if (!chars)
        return NULL;
    JSString *str = js_NewString(cx, chars, n, 0);
    // The string owns the widened units once it exists; before that they must be freed here. The
    // caller's text is copied and stays the caller's.
    if (!str)
        JS_free(cx, chars);
    return str;
}

JS_PUBLIC_API(JSString *) JS_NewStringCopyZ(JSContext *cx, const char *s)
{
    // A null pointer gives the empty string, not a failure, so null from this function means that
    // memory ran out or the text was too long.
    if (!s)
        return js_GetEmptyString(cx);
    size_t n = strlen(s);
    // Checked before the cast, which would otherwise cut a longer text to its length modulo
    // 65,536.
    if (n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return JS_NewStringCopyN(cx, s, (uint16)n);
}

JS_PUBLIC_API(JSString *) JS_InternString(JSContext *cx, const char *s)
{
    size_t n = strlen(s);
    if (n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    // A pinned atom is not collected, so the string may be kept in static data without a root. The
    // same text gives the same string each time, so such strings can be compared by pointer.
    // Unlike JS_NewStringCopyZ this does not accept a null pointer.
    JSAtom *atom = js_Atomize(cx, s, (uint16)n, ATOM_PINNED);
    return atom ? ATOM_TO_STRING(atom) : NULL;
}

JS_PUBLIC_API(JSString *) JS_NewUCString(JSContext *cx, jschar *chars, uint16 length)
{
    // The string takes over the units instead of copying them. If this returns null they still
    // belong to the caller, who must free them.
    return js_NewString(cx, chars, length, 0);
}

JS_PUBLIC_API(JSString *) JS_NewUCStringCopyN(JSContext *cx, const jschar *s, uint16 n)
{
    return js_NewStringCopyN(cx, s, n, 0);
}

JS_PUBLIC_API(JSString *) JS_NewUCStringCopyZ(JSContext *cx, const jschar *s)
{
    return s ? js_NewStringCopyZ(cx, s, 0) : js_GetEmptyString(cx);
}

JS_PUBLIC_API(JSString *) JS_InternUCStringN(JSContext *cx, const jschar *s, uint16 length)
{
    JSAtom *atom = js_AtomizeChars(cx, s, length, ATOM_PINNED);
    return atom ? ATOM_TO_STRING(atom) : NULL;
}

JS_PUBLIC_API(JSString *) JS_InternUCString(JSContext *cx, const jschar *s)
{
    size_t n = js_strlen(s);
    // The same limit as for 8-bit names, checked before the length is narrowed for
    // JS_InternUCStringN.
    if (n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return JS_InternUCStringN(cx, s, (uint16)n);
}

JS_PUBLIC_API(char *) JS_GetStringBytes(JSString *str)
{
    char *bytes = js_GetStringBytes(str);
    // Callers can use the result without a null test. The fallback is a constant, so the result
    // must be neither written to nor freed.
    return bytes ? bytes : (char *)"";
}

JS_PUBLIC_API(jschar *) JS_GetStringChars(JSString *str)
{
    /* Short of memory for a 0-ended copy, the units are still there for
     * the string's length, which is what callers read. */
    jschar *chars = js_GetStringCharsZ(NULL, str);
    return chars ? chars : str->chars;
}

JS_PUBLIC_API(uint16) JS_GetStringLength(JSString *str)
{
    return str->length;
}

JS_PUBLIC_API(int32) JS_CompareStrings(JSString *str1, JSString *str2)
{
    return js_CompareStrings(str1, str2);
}

/* Errors and exceptions. */

JS_PUBLIC_API(void) JS_ReportError(JSContext *cx, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    js_ReportErrorWithArgs(cx, format, ap);
    va_end(ap);
}

JS_PUBLIC_API(void) JS_ReportOutOfMemory(JSContext *cx)
{
    JS_ReportError(cx, "out of memory");
}

JS_PUBLIC_API(JSErrorReporter) JS_SetErrorReporter(JSContext *cx, JSErrorReporter er)
{
    // Each context has its own reporter. The old one is returned so that a caller can put it back.
    JSErrorReporter old = cx->errorReporter;
    cx->errorReporter = er;
    return old;
}

JS_PUBLIC_API(JSBool) JS_IsExceptionPending(JSContext *)
{
    // No exception is ever pending in this engine: the two queries answer false, and setting or
    // clearing one does nothing. Errors reach the embedder through the error reporter and a
    // JS_FALSE result instead.
    return JS_FALSE;
}

JS_PUBLIC_API(JSBool) JS_GetPendingException(JSContext *, jsval *)
{
    // The value pointer is left unwritten, so a caller must test the result before reading it.
    return JS_FALSE;
}

JS_PUBLIC_API(void) JS_SetPendingException(JSContext *, jsval) {}

JS_PUBLIC_API(void) JS_ClearPendingException(JSContext *) {}
