/*
 * jsapi.h: the embedding interface of the script engine (the JS_ exports).
 *
 * A value (jsval) is a 32-bit word whose low three bits are a tag:
 *   xx1 integer: a signed 31-bit n stored as 2n + 1
 *   000 object:  a JSObject pointer; the all-zero word is null
 *   010 number:  a pointer (tag bits cleared) to a collected double
 *   100 string:  a pointer (tag bits cleared) to a JSString
 *   110 boolean: 8b + 6 (false 6, true 14)
 * Undefined is the integer encoding of -2^30 (0x80000001) and is tested
 * before any integer test, so -2^30 is never a number.  Collected things are
 * 8-byte aligned, which frees the tag bits.  A private pointer kept in a
 * value slot carries the low bit 1, so the collector sees an integer.
 *
 * Failures: unless a call's comment says otherwise, a call answering JSBool
 * answers JS_FALSE, and one answering a pointer answers null, after the
 * reason has gone to the context's error reporter ("out of memory"
 * included) or while a script's exception is pending; calls answering a
 * count or a type cannot fail.
 */
#ifndef ECMAVM16_JSAPI_H
#define ECMAVM16_JSAPI_H

#include <stdarg.h>
#include <ecmavm16/jspubtd.h>

/* Gives an embedder the tagged-word encoding of script values as macros, the table of operations
   behind an object, and the prototypes of the calls that create, run and inspect scripts. A
   runtime from JS_Init is passed to JS_NewContext, and the context is then passed to most other
   calls. JS_InitStandardClasses fills a global object, source text is compiled or evaluated
   against it, and results come back through jsval pointers that the tag macros take apart. Values
   that are pointers belong to the collector, so they must stay reachable from a root across later
   allocations. Teardown runs backwards: contexts first, then JS_Finish on their runtime. */
PR_BEGIN_EXTERN_C

#define JS_PUBLIC_API(t) PR_PUBLIC_API(t)
#define JS_PUBLIC_DATA(t) PR_PUBLIC_DATA(t)
/* Marks a function that runs only when something fails (the reporters): the
 * compiler moves it and every path that calls it out of the hot code. */
#define JS_COLD __attribute__((cold))

/* Value tags. */
#define JSVAL_OBJECT 0x0u
#define JSVAL_INT 0x1u
#define JSVAL_DOUBLE 0x2u
#define JSVAL_STRING 0x4u
#define JSVAL_BOOLEAN 0x6u
#define JSVAL_TAGMASK 0x7u
#define JSVAL_TAG(v) ((v) & JSVAL_TAGMASK)

#define JSVAL_INT_POW2(n) ((jsval)1 << (n))
#define JSVAL_INT_MAX ((jsint)(JSVAL_INT_POW2(30) - 1))
#define JSVAL_INT_MIN ((jsint)(1 - JSVAL_INT_POW2(30)))
#define INT_FITS_IN_JSVAL(i) ((jsuint)(i) + (jsuint)JSVAL_INT_MAX <= 2u * (jsuint)JSVAL_INT_MAX)
#define INT_TO_JSVAL(i) (((jsval)(jsint)(i) << 1) | JSVAL_INT)
#define JSVAL_TO_INT(v) ((jsint)(v) >> 1)

#define JSVAL_NULL ((jsval)0)
#define JSVAL_ZERO INT_TO_JSVAL(0)
#define JSVAL_ONE INT_TO_JSVAL(1)
#define JSVAL_FALSE ((jsval)((0u << 3) | JSVAL_BOOLEAN))
#define JSVAL_TRUE ((jsval)((1u << 3) | JSVAL_BOOLEAN))
#define JSVAL_VOID ((jsval)0x80000001u)

#define JSVAL_IS_VOID(v) ((v) == JSVAL_VOID)
#define JSVAL_IS_NULL(v) ((v) == JSVAL_NULL)
#define JSVAL_IS_INT(v) (((v) & JSVAL_INT) && (v) != JSVAL_VOID)
#define JSVAL_IS_OBJECT(v) (JSVAL_TAG(v) == JSVAL_OBJECT)
#define JSVAL_IS_DOUBLE(v) (JSVAL_TAG(v) == JSVAL_DOUBLE)
#define JSVAL_IS_NUMBER(v) (JSVAL_IS_INT(v) || JSVAL_IS_DOUBLE(v))
#define JSVAL_IS_STRING(v) (JSVAL_TAG(v) == JSVAL_STRING)
#define JSVAL_IS_BOOLEAN(v) (JSVAL_TAG(v) == JSVAL_BOOLEAN)
#define JSVAL_IS_PRIMITIVE(v) (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v))
/* A value that points at a collected thing (null included: it marks nothing). */
#define JSVAL_IS_GCTHING(v) (!((v) & JSVAL_INT) && !JSVAL_IS_BOOLEAN(v))

#define JSVAL_TO_GCTHING(v) ((void *)(prword)((v) & ~JSVAL_TAGMASK))
#define JSVAL_TO_OBJECT(v) ((JSObject *)JSVAL_TO_GCTHING(v))
#define JSVAL_TO_DOUBLE(v) ((jsdouble *)JSVAL_TO_GCTHING(v))
#define JSVAL_TO_STRING(v) ((JSString *)JSVAL_TO_GCTHING(v))
#define JSVAL_TO_BOOLEAN(v) ((JSBool)((v) >> 3))
#define OBJECT_TO_JSVAL(obj) ((jsval)(prword)(obj))
#define DOUBLE_TO_JSVAL(dp) ((jsval)(prword)(dp) | JSVAL_DOUBLE)
#define STRING_TO_JSVAL(str) ((jsval)(prword)(str) | JSVAL_STRING)
#define BOOLEAN_TO_JSVAL(b) (((jsval)(b) << 3) | JSVAL_BOOLEAN)

#define PRIVATE_TO_JSVAL(p) ((jsval)(prword)(p) | JSVAL_INT)
#define JSVAL_TO_PRIVATE(v) ((void *)(prword)((v) & ~JSVAL_INT))

/* The 18 object operations; a class may supply its own table. */
struct JSObjectOps {
    /* The order of these members is part of the interface: a table filled by position, or compiled
       into another module, relies on it, so a hook inserted in the middle would shift each later
       one. This first hook is handed the table and the class, so one function can serve several
       classes. */
    JSObjectMap *(*newObjectMap)(JSContext *cx, int32 nrefs, JSObjectOps *ops, JSClass *clasp,
                                 JSObject *obj);
    void (*destroyObjectMap)(JSContext *cx, JSObjectMap *map);
    /* The JSBool tells only whether the lookup itself worked; what was found goes out through objp
       and propp. The holder has its own out pointer because it need not be obj, as when a
       prototype has the property. dropProperty takes such an object and property pair back. */
    JSBool (*lookupProperty)(JSContext *cx, JSObject *obj, jsid id, JSObject **objp,
                             JSProperty **propp);
    JSBool (*defineProperty)(JSContext *cx, JSObject *obj, jsid id, jsval value,
                             JSPropertyOp getter, JSPropertyOp setter, uintn attrs,
                             JSProperty **propp);
    JSBool (*getProperty)(JSContext *cx, JSObject *obj, jsid id, jsval *vp);
    /* The value is passed by address, as in getProperty, so a setter can replace it. Callers
       should pass a slot they can afford to see changed, not their only copy. */
    JSBool (*setProperty)(JSContext *cx, JSObject *obj, jsid id, jsval *vp);
    JSBool (*getAttributes)(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                            uintn *attrsp);
    JSBool (*setAttributes)(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                            uintn *attrsp);
    /* Two answers are kept apart here: the JSBool is for failure, and the outcome of the deletion
       is a script value in rval. A property that merely stays in place can thus be told from an
       error. */
    JSBool (*deleteProperty)(JSContext *cx, JSObject *obj, jsid id, jsval *rval);
    JSBool (*defaultValue)(JSContext *cx, JSObject *obj, JSType hint, jsval *vp);
    /* The table has no place for the progress of a walk, so the caller holds it in *statep and op
       says which step is wanted. The same slot must be passed for each step of one walk, and two
       walks need two slots. A plain pointer kept there needs PRIVATE_TO_JSVAL, or the collector
       would take it for a thing of its own. */
    JSBool (*enumerate)(JSContext *cx, JSObject *obj, JSIterateOp op, jsval *statep,
                        jsid *idp);
    JSBool (*checkAccess)(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode, jsval *vp,
                          uintn *attrsp);
    /* This slot and dropProperty may be null, so code calling through the table has to test them
       first; a call through a null function pointer is undefined behaviour. */
    JSObject *(*thisObject)(JSContext *cx, JSObject *obj);       /* null: the object */
    void (*dropProperty)(JSContext *cx, JSObject *obj, JSProperty *prop); /* null: nothing */
    /* This and construct have the type JSNative, the same one JS_DefineFunction takes, so a single
       native can serve both as an ordinary function and as a class's call hook. */
    JSNative call;
    JSNative construct;
    /* Counted among the 18 entries although it has no function type. Taking it out would move
       hasInstance from the 18th place to the 17th and break tables filled by position. */
    void *spare;
    /* Since v can be a value of any kind, an implementation must test its tag before
       JSVAL_TO_OBJECT, which only clears three bits. The integer 5 is the word 11, and clearing
       its tag gives 8, which is no object's address. The yes or no goes to *bp, apart from the
       success result. */
    JSBool (*hasInstance)(JSContext *cx, JSObject *obj, jsval v, JSBool *bp);
};

/* Runtime and contexts. */
JS_PUBLIC_API(JSRuntime *) JS_Init(uint32 maxbytes);
JS_PUBLIC_API(void) JS_Finish(JSRuntime *rt);
/* Takes no runtime, so it concerns what the runtimes of a process share; call it after JS_Finish
   has been called on the last of them. */
JS_PUBLIC_API(void) JS_ShutDown(void);
/* The lock belongs to the runtime, so contexts of one runtime contend for the same lock. Each call
   needs its JS_Unlock on every way out, error returns included. */
JS_PUBLIC_API(void) JS_Lock(JSRuntime *rt);
JS_PUBLIC_API(void) JS_Unlock(JSRuntime *rt);
/* stackChunkSize is 16 bits wide, so the largest usable size is 65535; passing 65536 converts
   silently to 0. */
JS_PUBLIC_API(JSContext *) JS_NewContext(JSRuntime *rt, uint16 stackChunkSize);
JS_PUBLIC_API(void) JS_DestroyContext(JSContext *cx);
JS_PUBLIC_API(void *) JS_GetContextPrivate(JSContext *cx);
JS_PUBLIC_API(void) JS_SetContextPrivate(JSContext *cx, void *data);
JS_PUBLIC_API(JSRuntime *) JS_GetRuntime(JSContext *cx);
/* The position is kept by the caller in *iterp, which must start as null and be left alone between
   calls. A null answer ends the walk. */
JS_PUBLIC_API(JSContext *) JS_ContextIterator(JSRuntime *rt, JSContext **iterp);
JS_PUBLIC_API(JSVersion) JS_GetVersion(JSContext *cx);
JS_PUBLIC_API(JSVersion) JS_SetVersion(JSContext *cx, JSVersion version);
JS_PUBLIC_API(JSObject *) JS_GetGlobalObject(JSContext *cx);
/* JS_InitStandardClasses installs its object as the global only when the context has none. To move
   a context to a second global, call this first; otherwise the classes go onto the new object
   while the old one stays the global. */
JS_PUBLIC_API(void) JS_SetGlobalObject(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(JSObject *) JS_GetScopeChain(JSContext *cx);
/* Makes obj the global object when there is none, and defines undefined
 * and every standard class on it. */
JS_PUBLIC_API(JSBool) JS_InitStandardClasses(JSContext *cx, JSObject *obj);

/* Values. */
JS_PUBLIC_API(jsval) JS_GetNaNValue(JSContext *cx);
/* The infinities and NaN have no integer encoding, so each is a tagged pointer to a collected
   double. That is why these are calls on a context and not constant macros like JSVAL_ZERO. */
JS_PUBLIC_API(jsval) JS_GetNegativeInfinityValue(JSContext *cx);
JS_PUBLIC_API(jsval) JS_GetPositiveInfinityValue(JSContext *cx);
JS_PUBLIC_API(jsval) JS_GetEmptyStringValue(JSContext *cx);
/* The arguments after format are untyped to the compiler, and nothing on this declaration asks it
   to check them. Each must be a pointer to exactly the type its format letter calls for, or the
   store writes the wrong number of bytes. */
JS_PUBLIC_API(JSBool) JS_ConvertArguments(JSContext *cx, uintn argc, jsval *argv,
                                          const char *format, ...);
JS_PUBLIC_API(JSBool) JS_ConvertValue(JSContext *cx, jsval v, JSType type, jsval *vp);
JS_PUBLIC_API(JSBool) JS_ValueToObject(JSContext *cx, jsval v, JSObject **objp);
JS_PUBLIC_API(JSFunction *) JS_ValueToFunction(JSContext *cx, jsval v);
JS_PUBLIC_API(JSFunction *) JS_ValueToConstructor(JSContext *cx, jsval v);
JS_PUBLIC_API(JSString *) JS_ValueToString(JSContext *cx, jsval v);
/* Writes a plain jsdouble into the caller's variable, not a tagged value, so there is nothing to
   root. JSVAL_TO_INT is no shortcut for this: on a double value it would shift the bits of a
   pointer. */
JS_PUBLIC_API(JSBool) JS_ValueToNumber(JSContext *cx, jsval v, jsdouble *dp);
JS_PUBLIC_API(JSBool) JS_ValueToECMAInt32(JSContext *cx, jsval v, int32 *ip);
JS_PUBLIC_API(JSBool) JS_ValueToECMAUint32(JSContext *cx, jsval v, uint32 *ip);
JS_PUBLIC_API(JSBool) JS_ValueToInt32(JSContext *cx, jsval v, int32 *ip);
JS_PUBLIC_API(JSBool) JS_ValueToUint16(JSContext *cx, jsval v, uint16 *ip);
JS_PUBLIC_API(JSBool) JS_ValueToBoolean(JSContext *cx, jsval v, JSBool *bp);
JS_PUBLIC_API(JSType) JS_TypeOfValue(JSContext *cx, jsval v);
JS_PUBLIC_API(const char *) JS_GetTypeName(JSContext *cx, JSType type);

/* Memory, roots and collection; sizes are 16-bit byte counts. */
JS_PUBLIC_API(void *) JS_malloc(JSContext *cx, uint16 nbytes);
/* nbytes is 16 bits, so a larger size wraps before the call sees it: 70000 arrives as 4464. Check
   the size in a wider type first. Keep the answer in a second variable too, since a null from a
   failed call would overwrite the caller's pointer to the old block. */
JS_PUBLIC_API(void *) JS_realloc(JSContext *cx, void *p, uint16 nbytes);
JS_PUBLIC_API(void) JS_free(JSContext *cx, void *p);
JS_PUBLIC_API(char *) JS_strdup(JSContext *cx, const char *s);
/* The answer is an untagged pointer; DOUBLE_TO_JSVAL makes a value of it. Nothing refers to the
   new double yet, so store it in a rooted slot before the next call that can allocate. Under the
   stress mode below, the very next allocation collects first. */
JS_PUBLIC_API(jsdouble *) JS_NewDouble(JSContext *cx, jsdouble d);
JS_PUBLIC_API(JSBool) JS_NewDoubleValue(JSContext *cx, jsdouble d, jsval *rval);
/* Unlike JS_NewDoubleValue, this uses the integer encoding when d is a whole number in range,
   which needs no allocation. The limits are plus and minus 1073741823: for that number
   INT_FITS_IN_JSVAL compares 2147483646 with 2147483646 and accepts, while 1073741824 gives
   2147483647 and is refused. */
JS_PUBLIC_API(JSBool) JS_NewNumberValue(JSContext *cx, jsdouble d, jsval *rval);
/* rp is the address of the variable holding the pointer or value, not the thing itself; being a
   void pointer, it takes either without a compiler warning. The collector reads the variable at
   each collection, so later assignments are covered too. The variable must outlive the root: call
   JS_RemoveRoot with the same address before it goes out of scope. */
JS_PUBLIC_API(JSBool) JS_AddRoot(JSContext *cx, void *rp);
JS_PUBLIC_API(JSBool) JS_AddNamedRoot(JSContext *cx, void *rp, const char *name);
JS_PUBLIC_API(JSBool) JS_RemoveRoot(JSContext *cx, void *rp);
/* Takes the thing itself, in contrast to JS_AddRoot, which takes the address of a slot. A tagged
   string or double must pass through JSVAL_TO_GCTHING first, because its tag bits make the raw
   word a wrong address. Pair each lock with one JS_UnlockGCThing. */
JS_PUBLIC_API(JSBool) JS_LockGCThing(JSContext *cx, void *thing);
JS_PUBLIC_API(JSBool) JS_UnlockGCThing(JSContext *cx, void *thing);
JS_PUBLIC_API(void) JS_GC(JSContext *cx);
JS_PUBLIC_API(void) JS_MaybeGC(JSContext *cx);
JS_PUBLIC_API(JSGCCallback) JS_SetGCCallback(JSContext *cx, JSGCCallback cb);
/* Collector stress mode: with a non-zero level every allocation of a thing
 * first runs a full collection.  The environment variable JS_GC_STRESS
 * (a number) gives the level of each new runtime. */
JS_PUBLIC_API(uint16) JS_SetGCStress(JSRuntime *rt, uint16 level);

/* Default class hooks. */
JS_PUBLIC_API(JSBool) JS_PropertyStub(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_PUBLIC_API(JSBool) JS_EnumerateStub(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(JSBool) JS_ResolveStub(JSContext *cx, JSObject *obj, jsval id);
JS_PUBLIC_API(JSBool) JS_ConvertStub(JSContext *cx, JSObject *obj, JSType type, jsval *vp);
/* The stubs have the signatures of the class hooks, so a class can name them where it has nothing
   to do. This one returns void, so a finalizer has no way to tell its caller that something
   failed. */
JS_PUBLIC_API(void) JS_FinalizeStub(JSContext *cx, JSObject *obj);

/* Classes and objects. */
JS_PUBLIC_API(JSObject *) JS_InitClass(JSContext *cx, JSObject *obj, JSObject *parent_proto,
                                       JSClass *clasp, JSNative constructor, uintn nargs,
                                       JSPropertySpec *ps, JSFunctionSpec *fs,
                                       JSPropertySpec *static_ps, JSFunctionSpec *static_fs);
JS_PUBLIC_API(JSClass *) JS_GetClass(JSObject *obj);
JS_PUBLIC_API(JSBool) JS_InstanceOf(JSContext *cx, JSObject *obj, JSClass *clasp, jsval *argv);
JS_PUBLIC_API(void *) JS_GetPrivate(JSContext *cx, JSObject *obj);
/* Privates are kept in a value slot with the low bit set, so data must be an even address that
   fits in 32 bits. 0x1000 is stored as 0x1001 and read back as 0x1000, but an odd 0x1001 would
   also come back as 0x1000. */
JS_PUBLIC_API(JSBool) JS_SetPrivate(JSContext *cx, JSObject *obj, void *data);
/* Takes the class as well as the object, so the check and the read are one step. JS_GetPrivate has
   no class to compare, and casting its void pointer is right only when the caller already knows
   what kind of object it holds. */
JS_PUBLIC_API(void *) JS_GetInstancePrivate(JSContext *cx, JSObject *obj, JSClass *clasp,
                                           jsval *argv);
JS_PUBLIC_API(JSObject *) JS_GetPrototype(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(JSBool) JS_SetPrototype(JSContext *cx, JSObject *obj, JSObject *proto);
JS_PUBLIC_API(JSObject *) JS_GetParent(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(JSBool) JS_SetParent(JSContext *cx, JSObject *obj, JSObject *parent);
JS_PUBLIC_API(JSObject *) JS_GetConstructor(JSContext *cx, JSObject *proto);
JS_PUBLIC_API(JSObject *) JS_NewObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                       JSObject *parent);
/* There is no argument list here, so a constructor that needs arguments cannot get them through
   this call. */
JS_PUBLIC_API(JSObject *) JS_ConstructObject(JSContext *cx, JSClass *clasp, JSObject *proto,
                                             JSObject *parent);
JS_PUBLIC_API(JSObject *) JS_DefineObject(JSContext *cx, JSObject *obj, const char *name,
                                          JSClass *clasp, JSObject *proto, uintn attrs);

/* Properties by 8-bit name. */
JS_PUBLIC_API(JSBool) JS_DefineProperty(JSContext *cx, JSObject *obj, const char *name,
                                        jsval value, JSPropertyOp getter, JSPropertyOp setter,
                                        uintn attrs);
/* tinyid is a signed byte, so ids run from -128 to 127; a constant 200 would typically arrive as
   -56 and match no case written for 200. */
JS_PUBLIC_API(JSBool) JS_DefinePropertyWithTinyId(JSContext *cx, JSObject *obj,
                                                  const char *name, int8 tinyid, jsval value,
                                                  JSPropertyOp getter, JSPropertyOp setter,
                                                  uintn attrs);
/* No count is passed, so the array must end with an entry whose name is null; without it the loop
   would read past the end. JS_DefineFunctions follows the same rule. */
JS_PUBLIC_API(JSBool) JS_DefineProperties(JSContext *cx, JSObject *obj, JSPropertySpec *ps);
JS_PUBLIC_API(JSBool) JS_DefineConstDoubles(JSContext *cx, JSObject *obj,
                                            JSConstDoubleSpec *cds);
JS_PUBLIC_API(JSBool) JS_LookupProperty(JSContext *cx, JSObject *obj, const char *name,
                                        jsval *vp);
JS_PUBLIC_API(JSBool) JS_GetProperty(JSContext *cx, JSObject *obj, const char *name, jsval *vp);
JS_PUBLIC_API(JSBool) JS_SetProperty(JSContext *cx, JSObject *obj, const char *name, jsval *vp);
JS_PUBLIC_API(JSBool) JS_DeleteProperty(JSContext *cx, JSObject *obj, const char *name);
JS_PUBLIC_API(JSBool) JS_DeleteProperty2(JSContext *cx, JSObject *obj, const char *name,
                                         jsval *rval);
/* foundp separates a missing property from a failed call. Test the result first, then *foundp, and
   use *attrsp only when both are true. */
JS_PUBLIC_API(JSBool) JS_GetPropertyAttributes(JSContext *cx, JSObject *obj, const char *name,
                                               uintn *attrsp, JSBool *foundp);
JS_PUBLIC_API(JSBool) JS_SetPropertyAttributes(JSContext *cx, JSObject *obj, const char *name,
                                               uintn attrs, JSBool *foundp);
JS_PUBLIC_API(JSBool) JS_AliasProperty(JSContext *cx, JSObject *obj, const char *name,
                                       const char *alias);

/* Properties by 16-bit name; a length of (size_t)-1 means zero-terminated. */
JS_PUBLIC_API(JSBool) JS_DefineUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                          size_t namelen, jsval value, JSPropertyOp getter,
                                          JSPropertyOp setter, uintn attrs);
JS_PUBLIC_API(JSBool) JS_DefineUCPropertyWithTinyId(JSContext *cx, JSObject *obj,
                                                    const jschar *name, size_t namelen,
                                                    int8 tinyid, jsval value,
                                                    JSPropertyOp getter, JSPropertyOp setter,
                                                    uintn attrs);
JS_PUBLIC_API(JSBool) JS_LookupUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                          size_t namelen, jsval *vp);
/* The length travels with the name, so names holding a zero character can be reached, which the
   8-bit calls cannot do. A namelen of 0 is the empty name, not a request to measure. */
JS_PUBLIC_API(JSBool) JS_GetUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                       size_t namelen, jsval *vp);
JS_PUBLIC_API(JSBool) JS_SetUCProperty(JSContext *cx, JSObject *obj, const jschar *name,
                                       size_t namelen, jsval *vp);
JS_PUBLIC_API(JSBool) JS_DeleteUCProperty2(JSContext *cx, JSObject *obj, const jschar *name,
                                           size_t namelen, jsval *rval);

/* Elements by index. */
JS_PUBLIC_API(JSBool) JS_DefineElement(JSContext *cx, JSObject *obj, jsint index, jsval value,
                                       JSPropertyOp getter, JSPropertyOp setter, uintn attrs);
JS_PUBLIC_API(JSBool) JS_AliasElement(JSContext *cx, JSObject *obj, const char *name,
                                      jsint alias);
JS_PUBLIC_API(JSBool) JS_LookupElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp);
JS_PUBLIC_API(JSBool) JS_GetElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp);
JS_PUBLIC_API(JSBool) JS_SetElement(JSContext *cx, JSObject *obj, jsint index, jsval *vp);
JS_PUBLIC_API(JSBool) JS_DeleteElement(JSContext *cx, JSObject *obj, jsint index);
JS_PUBLIC_API(JSBool) JS_DeleteElement2(JSContext *cx, JSObject *obj, jsint index,
                                        jsval *rval);

JS_PUBLIC_API(void) JS_ClearScope(JSContext *cx, JSObject *obj);
/* The array is the caller's and must go back through JS_DestroyIdArray. Null means failure; an
   object with nothing to list gives an array of length zero, which has to be destroyed too.
   JS_IdToValue turns an entry into a value. */
JS_PUBLIC_API(JSIdArray *) JS_Enumerate(JSContext *cx, JSObject *obj);
JS_PUBLIC_API(void) JS_DestroyIdArray(JSContext *cx, JSIdArray *ida);
JS_PUBLIC_API(JSBool) JS_ValueToId(JSContext *cx, jsval v, jsid *idp);
JS_PUBLIC_API(JSBool) JS_IdToValue(JSContext *cx, jsid id, jsval *vp);
JS_PUBLIC_API(JSBool) JS_CheckAccess(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode,
                                     jsval *vp, uintn *attrsp);

/* Native functions (made by the function layer). */
JS_PUBLIC_API(JSFunction *) JS_DefineFunction(JSContext *cx, JSObject *obj, const char *name,
                                              JSNative call, uintn nargs, uintn attrs);
JS_PUBLIC_API(JSBool) JS_DefineFunctions(JSContext *cx, JSObject *obj, JSFunctionSpec *fs);
JS_PUBLIC_API(const char *) JS_GetFunctionName(JSFunction *fun);
JS_PUBLIC_API(JSFunction *) JS_NewFunction(JSContext *cx, JSNative call, uintn nargs,
                                           uintn flags, JSObject *parent, const char *name);
/* A new function object for fun's record, with funobj as its prototype;
 * null (unreported) when funobj is no function. */
JS_PUBLIC_API(JSObject *) JS_CloneFunctionObject(JSContext *cx, JSObject *funobj,
                                                 JSObject *parent);
/* A JSFunction is not a JSObject, so OBJECT_TO_JSVAL must be given this call's answer and not a
   cast JSFunction pointer. */
JS_PUBLIC_API(JSObject *) JS_GetFunctionObject(JSFunction *fun);

/* Compiling: a whole program, or a function body defined as a function
 * property of obj.  Lengths are 16-bit character (or byte) counts. */
JS_PUBLIC_API(JSScript *) JS_CompileScript(JSContext *cx, JSObject *obj, const char *bytes,
                                           uint16 length, const char *filename, uintn lineno);
JS_PUBLIC_API(JSScript *) JS_CompileScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                        JSPrincipals *principals,
                                                        const char *bytes, uint16 length,
                                                        const char *filename, uintn lineno);
/* length counts jschar units, not bytes, so sizeof of an array must be divided by the size of one
   unit. It is 16 bits like the other source lengths: a text of 70000 units would be cut to its
   first 4464. */
JS_PUBLIC_API(JSScript *) JS_CompileUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                             uint16 length, const char *filename,
                                             uintn lineno);
JS_PUBLIC_API(JSScript *) JS_CompileUCScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                          JSPrincipals *principals,
                                                          const jschar *chars, uint16 length,
                                                          const char *filename, uintn lineno);
/* argnames must hold at least nargs names, since nargs is the only bound given for the array.
   bytes holds the body alone, without the function header or braces. */
JS_PUBLIC_API(JSFunction *) JS_CompileFunction(JSContext *cx, JSObject *obj, const char *name,
                                               uintn nargs, const char **argnames,
                                               const char *bytes, uint16 length,
                                               const char *filename, uintn lineno);
JS_PUBLIC_API(JSFunction *) JS_CompileFunctionForPrincipals(JSContext *cx, JSObject *obj,
                                                            JSPrincipals *principals,
                                                            const char *name, uintn nargs,
                                                            const char **argnames,
                                                            const char *bytes, uint16 length,
                                                            const char *filename,
                                                            uintn lineno);
JS_PUBLIC_API(JSFunction *) JS_CompileUCFunction(JSContext *cx, JSObject *obj, const char *name,
                                                 uintn nargs, const char **argnames,
                                                 const jschar *chars, uint16 length,
                                                 const char *filename, uintn lineno);
JS_PUBLIC_API(JSFunction *) JS_CompileUCFunctionForPrincipals(JSContext *cx, JSObject *obj,
                                                              JSPrincipals *principals,
                                                              const char *name, uintn nargs,
                                                              const char **argnames,
                                                              const jschar *chars,
                                                              uint16 length,
                                                              const char *filename,
                                                              uintn lineno);

/* Scripts: a Script object takes over the script it is given. */
JS_PUBLIC_API(JSObject *) JS_NewScriptObject(JSContext *cx, JSScript *script);
/* Only for a script the caller still owns. One passed to JS_NewScriptObject belongs to that
   object, and destroying it here as well would free it twice. */
JS_PUBLIC_API(void) JS_DestroyScript(JSContext *cx, JSScript *script);
JS_PUBLIC_API(JSString *) JS_DecompileScript(JSContext *cx, JSScript *script, const char *name,
                                             uintn indent);
JS_PUBLIC_API(JSString *) JS_DecompileFunction(JSContext *cx, JSFunction *fun, uintn indent);
JS_PUBLIC_API(JSString *) JS_DecompileFunctionBody(JSContext *cx, JSFunction *fun,
                                                   uintn indent);

/* Running: obj is the scope and `this`; the evaluate calls compile, run
 * and destroy one script. */
JS_PUBLIC_API(JSBool) JS_ExecuteScript(JSContext *cx, JSObject *obj, JSScript *script,
                                       jsval *rval);
/* On success *rval holds the value of the last expression statement run, such as a closing "c"
   line. It may point to a collected string, double or object, so root the slot if it is needed
   after further calls. lineno is the number given to the first line of bytes in error reports. */
JS_PUBLIC_API(JSBool) JS_EvaluateScript(JSContext *cx, JSObject *obj, const char *bytes,
                                        uint16 length, const char *filename, uintn lineno,
                                        jsval *rval);
JS_PUBLIC_API(JSBool) JS_EvaluateScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                     JSPrincipals *principals,
                                                     const char *bytes, uint16 length,
                                                     const char *filename, uintn lineno,
                                                     jsval *rval);
JS_PUBLIC_API(JSBool) JS_EvaluateUCScript(JSContext *cx, JSObject *obj, const jschar *chars,
                                          uint16 length, const char *filename, uintn lineno,
                                          jsval *rval);
JS_PUBLIC_API(JSBool) JS_EvaluateUCScriptForPrincipals(JSContext *cx, JSObject *obj,
                                                       JSPrincipals *principals,
                                                       const jschar *chars, uint16 length,
                                                       const char *filename, uintn lineno,
                                                       jsval *rval);

/* Calling, and what a native may ask about the running frame. */
JS_PUBLIC_API(JSBool) JS_CallFunction(JSContext *cx, JSObject *obj, JSFunction *fun, uintn argc,
                                      jsval *argv, jsval *rval);
JS_PUBLIC_API(JSBool) JS_CallFunctionName(JSContext *cx, JSObject *obj, const char *name,
                                          uintn argc, jsval *argv, jsval *rval);
/* Accepts the function as a value, which suits callbacks that scripts hand over. argv must hold
   argc values, and they must be reachable by the collector while the call runs. */
JS_PUBLIC_API(JSBool) JS_CallFunctionValue(JSContext *cx, JSObject *obj, jsval fval,
                                           uintn argc, jsval *argv, jsval *rval);
JS_PUBLIC_API(JSBranchCallback) JS_SetBranchCallback(JSContext *cx, JSBranchCallback cb);
JS_PUBLIC_API(JSBool) JS_IsRunning(JSContext *cx);
/* Lets one native serve both a plain call and a call through new. The answer concerns the frame
   now running, so ask on entry, before calling back into script code. */
JS_PUBLIC_API(JSBool) JS_IsConstructing(JSContext *cx);
JS_PUBLIC_API(JSBool) JS_IsAssigning(JSContext *cx);

/* Strings. */
JS_PUBLIC_API(JSString *) JS_NewString(JSContext *cx, char *bytes, uint16 length);
JS_PUBLIC_API(JSString *) JS_NewStringCopyN(JSContext *cx, const char *s, uint16 n);
JS_PUBLIC_API(JSString *) JS_NewStringCopyZ(JSContext *cx, const char *s);
JS_PUBLIC_API(JSString *) JS_InternString(JSContext *cx, const char *s);
/* The buffer is not const because the string takes it over: it must come from JS_malloc and must
   not be freed by the caller once the call succeeds. After a null answer it is still the caller's
   to free. The Copy calls leave their source alone. */
JS_PUBLIC_API(JSString *) JS_NewUCString(JSContext *cx, jschar *chars, uint16 length);
JS_PUBLIC_API(JSString *) JS_NewUCStringCopyN(JSContext *cx, const jschar *s, uint16 n);
JS_PUBLIC_API(JSString *) JS_NewUCStringCopyZ(JSContext *cx, const jschar *s);
JS_PUBLIC_API(JSString *) JS_InternUCStringN(JSContext *cx, const jschar *s, uint16 length);
JS_PUBLIC_API(JSString *) JS_InternUCString(JSContext *cx, const jschar *s);
JS_PUBLIC_API(char *) JS_GetStringBytes(JSString *str);
/* The characters belong to the string, so the pointer must not be freed and lasts only while the
   string is reachable. Take the length from JS_GetStringLength, since a script string may contain
   zero characters. */
JS_PUBLIC_API(jschar *) JS_GetStringChars(JSString *str);
JS_PUBLIC_API(uint16) JS_GetStringLength(JSString *str);
JS_PUBLIC_API(int32) JS_CompareStrings(JSString *str1, JSString *str2);

/* Errors. */
JS_PUBLIC_API(void) JS_ReportError(JSContext *cx, const char *format, ...) JS_COLD;
JS_PUBLIC_API(void) JS_ReportOutOfMemory(JSContext *cx) JS_COLD;
JS_PUBLIC_API(JSErrorReporter) JS_SetErrorReporter(JSContext *cx, JSErrorReporter er);

/* RegExp objects (flags: 1 ignore case, 2 global) and the context's statics
 * of the last match. */
JS_PUBLIC_API(JSObject *) JS_NewRegExpObject(JSContext *cx, char *bytes, size_t length,
                                             uintn flags);
/* The flags are bits to be combined, so 3 asks for both ignore case and global. Here length is a
   size_t, unlike the 16-bit lengths of the string and script calls. */
JS_PUBLIC_API(JSObject *) JS_NewUCRegExpObject(JSContext *cx, jschar *chars, size_t length,
                                               uintn flags);
JS_PUBLIC_API(void) JS_SetRegExpInput(JSContext *cx, JSString *input, JSBool multiline);
JS_PUBLIC_API(void) JS_ClearRegExpStatics(JSContext *cx);
JS_PUBLIC_API(void) JS_ClearRegExpRoots(JSContext *cx);

/* Exceptions: this language level has none; the answers are fixed. */
JS_PUBLIC_API(JSBool) JS_IsExceptionPending(JSContext *cx);
JS_PUBLIC_API(JSBool) JS_GetPendingException(JSContext *cx, jsval *vp);
JS_PUBLIC_API(void) JS_SetPendingException(JSContext *cx, jsval v);
JS_PUBLIC_API(void) JS_ClearPendingException(JSContext *cx);

/* Closes the C linkage opened before the macros. A prototype added below this line would get a C++
   name in C++ callers and fail to link with a C definition. C linkage also rules out overloads,
   which is why variants differ by name, as with UC and ForPrincipals. */
PR_END_EXTERN_C

#endif
