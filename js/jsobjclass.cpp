/*
 * jsobjclass.cpp: the Object and With classes, the Object prototype's
 * properties and methods, and the sharp-object walk of source forms.
 */
#include "jsobjclass.h"

#include <string.h>

#include <basert16/prprf.h>

#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsdecomp.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstr.h"

/* A growing text in the C heap, for source forms.  A failure is reported
 * once and sticks. */
struct SourceText {
    jschar *chars;
    size_t length;
    size_t capacity;
    JSBool failed;
};

static void text_append(JSContext *cx, SourceText *t, const jschar *s, size_t n)
{
    if (t->failed)
        return;
    if (t->length + n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        t->failed = JS_TRUE;
        return;
    }
    if (t->length + n + 1 > t->capacity) {
        size_t capacity = t->capacity ? t->capacity : 32;
        while (capacity < t->length + n + 1)
            capacity *= 2;
        if (capacity > JSSTRING_MAX + 1)
            capacity = JSSTRING_MAX + 1;
        size_t bytes = capacity * sizeof(jschar);
        jschar *chars = (jschar *)js_realloc(cx, t->chars, bytes);
        if (!chars) {
            t->failed = JS_TRUE;
            return;
        }
        t->chars = chars;
        t->capacity = capacity;
    }
    if (n)
        memcpy(t->chars + t->length, s, n * sizeof(jschar));
    t->length += n;
    t->chars[t->length] = 0;
}

static void text_append_string(JSContext *cx, SourceText *t, JSString *str)
{
    text_append(cx, t, str->chars, str->length);
}

static void text_append_bytes(JSContext *cx, SourceText *t, const char *s)
{
    for (; *s; s++) {
        jschar c = (jschar)(unsigned char)*s;
        text_append(cx, t, &c, 1);
    }
}

/* The text as a new string, or null; the buffer is gone either way. */
static JSString *text_finish(JSContext *cx, SourceText *t)
{
    JSString *str = NULL;
    if (!t->failed) {
        if (!t->chars)
            text_append(cx, t, NULL, 0);
        if (!t->failed)
            str = js_NewString(cx, t->chars, t->length, 0);
    }
    if (!str)
        JS_free(cx, t->chars);
    t->chars = NULL;
    return str;
}

/* Object prototype properties. */

/* __proto__ and __parent__: the tiny id is the slot, and the access mode. */
static JSBool obj_getSlot(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    uint32 slot = (uint32)JSVAL_TO_INT(id);
    JSAtomState *state = &cx->runtime->atomState;
    JSAtom *atom = slot == JSSLOT_PROTO ? state->protoAtom : state->parentAtom;
    uintn attrs;
    if (!OBJ_CHECK_ACCESS(cx, obj, ATOM_TO_JSID(atom), (JSAccessMode)slot, vp, &attrs))
        return JS_FALSE;
    *vp = OBJ_GET_SLOT(obj, slot);
    return JS_TRUE;
}

static JSBool obj_setSlot(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    if (!JSVAL_IS_OBJECT(*vp))
        return JS_TRUE;
    uint32 slot = (uint32)JSVAL_TO_INT(id);
    for (JSObject *obj2 = JSVAL_TO_OBJECT(*vp); obj2;
         obj2 = JSVAL_TO_OBJECT(OBJ_GET_SLOT(obj2, slot))) {
        if (obj2 == obj) {
            JS_ReportError(cx, "cyclic %s value",
                           slot == JSSLOT_PROTO ? "__proto__" : "__parent__");
            return JS_FALSE;
        }
    }
    /* The cache's entries for ids an object lacks were made for its old
     * prototype chain: the new one may hold them. */
    if (slot == JSSLOT_PROTO && OBJ_GET_SLOT(obj, slot) != *vp)
        js_ClearPropertyCache(cx);
    if (slot == JSSLOT_PROTO)
        js_MarkPrototype(JSVAL_TO_OBJECT(*vp));
    OBJ_SET_SLOT(obj, slot, *vp);
    return JS_TRUE;
}

static JSBool obj_getCount(JSContext *cx, JSObject *obj, jsval, jsval *vp)
{
    jsval state = JSVAL_NULL;
    jsid num = JSVAL_VOID;
    JSBool ok = OBJ_ENUMERATE(cx, obj, JSENUMERATE_INIT, &state, &num);
    if (ok && JSVAL_IS_INT(num))
        *vp = num;
    else
        ok = JS_FALSE;
    if (state != JSVAL_NULL)
        OBJ_ENUMERATE(cx, obj, JSENUMERATE_DESTROY, &state, NULL);
    return ok;
}

static JSPropertySpec object_props[] = {
    {"__proto__", JSSLOT_PROTO, JSPROP_PERMANENT, obj_getSlot, obj_setSlot},
    {"__parent__", JSSLOT_PARENT, JSPROP_PERMANENT, obj_getSlot, obj_setSlot},
    {"__count__", 0, JSPROP_PERMANENT, obj_getCount, obj_getCount},
    {NULL, 0, 0, NULL, NULL},
};

/* The sharp walk. */

static PRHashNumber sharp_hash(const void *key)
{
    return (PRHashNumber)((prword)key >> 3);
}

static intn sharp_identity(const void *v1, const void *v2)
{
    return v1 == v2;
}

/*
 * Source forms nest one native call per object level and the marking one
 * C frame per level: deeper graphs are "too much recursion" rather than a
 * stack overflow.
 */
#define SHARP_DEPTH_LIMIT 400
#define SHARP_MARK_DEPTH_LIMIT 2000

/* Numbers every object reached from obj more than once; the entry for
 * obj, and its ids when asked. */
static PRHashEntry *MarkSharpObjects(JSContext *cx, JSObject *obj, JSIdArray **idap,
                                     uintn depth)
{
    JSSharpObjectMap *map = &cx->sharpObjectMap;
    JSHashTable *table = map->table;
    PRHashNumber hash = sharp_hash(obj);
    PRHashEntry **hep = js_HashTableRawLookup(table, hash, obj);
    PRHashEntry *he = *hep;
    if (he) {
        if ((prword)he->value == 0)
            he->value = (void *)((prword)++map->sharpgen << 1);
        return he;
    }
    if (depth == SHARP_MARK_DEPTH_LIMIT) {
        js_ReportOverRecursed(cx);
        return NULL;
    }
    he = js_HashTableRawAdd(table, hep, hash, obj, NULL);
    if (!he) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    JSIdArray *ida = JS_Enumerate(cx, obj);
    if (!ida)
        return NULL;
    JSBool ok = JS_TRUE;
    for (jsint i = 0; ok && i < ida->length; i++) {
        jsval v;
        ok = OBJ_GET_PROPERTY(cx, obj, ida->vector[i], &v);
        if (ok && !JSVAL_IS_PRIMITIVE(v))
            ok = MarkSharpObjects(cx, JSVAL_TO_OBJECT(v), NULL, depth + 1) != NULL;
    }
    if (ok && idap)
        *idap = ida;
    else
        JS_DestroyIdArray(cx, ida);
    return ok ? he : NULL;
}

PRHashEntry *js_EnterSharpObject(JSContext *cx, JSObject *obj, JSIdArray **idap, jschar **sp)
{
    JSSharpObjectMap *map = &cx->sharpObjectMap;
    *sp = NULL;
    if (idap)
        *idap = NULL;
    if (!map->table) {
        map->table = js_NewHashTable(8, sharp_hash, sharp_identity, &js_PlainHashEntryOps, NULL,
                                      JS_FALSE);
        if (!map->table) {
            JS_ReportOutOfMemory(cx);
            return NULL;
        }
    }
    JSIdArray *ida = NULL;
    PRHashEntry *he;
    if (map->depth == SHARP_DEPTH_LIMIT) {
        js_ReportOverRecursed(cx);
        return NULL;
    }
    if (map->depth == 0) {
        he = MarkSharpObjects(cx, obj, idap ? &ida : NULL, 0);
    } else {
        PRHashNumber hash = sharp_hash(obj);
        PRHashEntry **hep = js_HashTableRawLookup(map->table, hash, obj);
        he = *hep;
        if (!he) {
            he = js_HashTableRawAdd(map->table, hep, hash, obj, NULL);
            if (!he)
                JS_ReportOutOfMemory(cx);
        }
    }
    if (!he)
        goto bad;

    {
        prword sharp = (prword)he->value;
        if (sharp) {
            char buf[20];
            uintn len = PR_snprintf(buf, sizeof buf, "#%u%c", (unsigned)(sharp >> 1),
                                    (sharp & SHARP_BIT) ? '#' : '=');
            *sp = js_BytesToChars(cx, buf, len);
            if (!*sp)
                goto bad;
        }
        if (!(sharp & SHARP_BIT) && idap && !ida) {
            ida = JS_Enumerate(cx, obj);
            if (!ida) {
                JS_free(cx, *sp);
                *sp = NULL;
                goto bad;
            }
        }
    }
    /* Every successful enter counts, written objects included, so that
     * the leave that follows it can never take the depth below 0. */
    map->depth++;
    if (idap)
        *idap = ida;
    return he;

bad:
    if (ida)
        JS_DestroyIdArray(cx, ida);
    if (map->depth == 0) {
        map->sharpgen = 0;
        js_HashTableDestroy(map->table);
        map->table = NULL;
    }
    return NULL;
}

void js_LeaveSharpObject(JSContext *cx, JSIdArray **idap)
{
    JSSharpObjectMap *map = &cx->sharpObjectMap;
    if (--map->depth == 0) {
        map->sharpgen = 0;
        js_HashTableDestroy(map->table);
        map->table = NULL;
    }
    if (idap && *idap) {
        JS_DestroyIdArray(cx, *idap);
        *idap = NULL;
    }
}

/* Object prototype methods. */

/* The text of one id: bare, or quoted when it is a string that is no
 * identifier. */
static JSString *IdText(JSContext *cx, jsid id)
{
    jsval idval = js_IdToValue(id);
    JSString *str = js_ValueToString(cx, idval);
    if (str && JSVAL_IS_STRING(idval) && !js_StringIsIdentifier(str))
        str = js_QuoteString(cx, str, '\'');
    return str;
}

JSBool js_MemberToSource(JSContext *cx, jsval v, JSString **strp, jschar **sharpp)
{
    *sharpp = NULL;
    JSString *str = js_ValueToSource(cx, v);
    *strp = str;
    if (!str)
        return JS_FALSE;
    if (JSVAL_IS_PRIMITIVE(v) || (str->length != 0 && str->chars[0] == '#'))
        return JS_TRUE;
    PRHashEntry *he = js_EnterSharpObject(cx, JSVAL_TO_OBJECT(v), NULL, sharpp);
    if (!he)
        return JS_FALSE;
    if (IS_SHARP(he))
        *strp = NULL;
    else if (*sharpp)
        MAKE_SHARP(he);
    js_LeaveSharpObject(cx, NULL);
    return JS_TRUE;
}

/* Appends "id:value" for one property of obj. */
static JSBool AppendPair(JSContext *cx, SourceText *t, JSObject *obj, jsid id, JSBool first)
{
    jsval v;
    if (!OBJ_GET_PROPERTY(cx, obj, id, &v))
        return JS_FALSE;
    JSString *idstr = IdText(cx, id);
    if (!idstr)
        return JS_FALSE;
    /* The id text stays alive as the context's newborn string only until
     * the value converts, so it is written first. */
    if (!first)
        text_append_bytes(cx, t, ", ");
    text_append_string(cx, t, idstr);
    text_append_bytes(cx, t, ":");
    JSString *valstr;
    jschar *sharp;
    if (!js_MemberToSource(cx, v, &valstr, &sharp))
        return JS_FALSE;
    if (sharp) {
        text_append(cx, t, sharp, js_strlen(sharp));
        JS_free(cx, sharp);
    }
    if (valstr)
        text_append_string(cx, t, valstr);
    return !t->failed;
}

JSBool js_ObjectToSource(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    JSIdArray *ida;
    jschar *sharp;
    PRHashEntry *he = js_EnterSharpObject(cx, obj, &ida, &sharp);
    if (!he)
        return JS_FALSE;
    SourceText t = {};
    JSBool ok = JS_TRUE;
    if (IS_SHARP(he)) {
        text_append(cx, &t, sharp, js_strlen(sharp));
    } else {
        if (sharp) {
            text_append(cx, &t, sharp, js_strlen(sharp));
            MAKE_SHARP(he);
        }
        text_append_bytes(cx, &t, "{");
        for (jsint i = 0; ok && i < ida->length; i++)
            ok = AppendPair(cx, &t, obj, ida->vector[i], i == 0);
        text_append_bytes(cx, &t, "}");
    }
    JS_free(cx, sharp);
    js_LeaveSharpObject(cx, &ida);
    JSString *str = NULL;
    if (ok)
        str = text_finish(cx, &t);
    else
        JS_free(cx, t.chars);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

JSBool js_ObjectToString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (cx->version == JSVERSION_1_2)
        return js_ObjectToSource(cx, obj, argc, argv, rval);
    SourceText t = {};
    text_append_bytes(cx, &t, "[object ");
    text_append_bytes(cx, &t, OBJ_GET_CLASS(obj)->name);
    text_append_bytes(cx, &t, "]");
    JSString *str = text_finish(cx, &t);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool obj_valueOf(JSContext *, JSObject *obj, uintn, jsval *, jsval *rval)
{
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

/*
 * eval(source [, scope]): compiles and runs source on the scope object.
 * Without a scope the code runs on the caller's scope chain, headed by a
 * With object for `this` unless the chain already starts there.
 */
static JSBool obj_eval(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JSVAL_IS_STRING(argv[0])) {
        *rval = argv[0];
        return JS_TRUE;
    }
    JSStackFrame *caller = cx->fp ? cx->fp->down : NULL;
    JSObject *scopeobj = NULL, *withobj = NULL;
    if (argc >= 2) {
        if (!js_ValueToObject(cx, argv[1], &scopeobj))
            return JS_FALSE;
        argv[1] = OBJECT_TO_JSVAL(scopeobj);
    }
    if (!scopeobj && caller) {
        /* The code's declarations go to the calling function's Call
         * object, so it must head the chain the code runs on before that
         * chain is chosen (made later, by the compile, it would hold the
         * declarations while the code ran without it). */
        if (caller->fun && caller->script && !js_FrameCallObject(cx, caller, NULL, NULL))
            return JS_FALSE;
        JSObject *chain = js_FrameScopeChain(cx, caller);
        if (!chain && caller->scopeChain)
            return JS_FALSE;
        js_ExposeCallObjects(cx, chain);
        if (chain == obj ||
            (chain && OBJ_GET_CLASS(chain) == &js_WithClass && OBJ_GET_PROTO(chain) == obj)) {
            scopeobj = chain;
        } else {
            withobj = js_NewObject(cx, &js_WithClass, obj, chain);
            if (!withobj)
                return JS_FALSE;
            caller->scopeChain = withobj;
            scopeobj = withobj;
        }
    }
    if (!scopeobj)
        scopeobj = obj;

    JSSourceOrigin origin = js_FrameSourceOrigin(caller);
    JSString *str = JSVAL_TO_STRING(argv[0]);
    JSScript *script = JS_CompileUCScriptForPrincipals(cx, scopeobj, origin.principals,
                                                       str->chars, str->length, origin.filename,
                                                       origin.lineno);
    JSBool ok = script != NULL;
    if (ok) {
        ok = js_Execute(cx, scopeobj, script, caller ? caller->fun : NULL, caller, 0, rval);
        JS_DestroyScript(cx, script);
        js_SweepAtomsIfGrown(cx);
    }
    if (withobj)
        caller->scopeChain = OBJ_GET_PARENT(withobj);
    return ok;
}

/* Watch points set by scripts: the handler function, kept as the watch
 * point's closure, runs with the watched object as this and (id, old
 * value, new value); what it answers is stored. */
static JSBool obj_watch_handler(JSContext *cx, JSObject *obj, jsval id, jsval old, jsval *newp,
                                void *closure)
{
    jsval argv[3] = {id, old, *newp};
    return js_CallFunctionValue(cx, obj, (jsval)(prword)closure, 3, argv, newp);
}

static JSBool obj_watch(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *)
{
    JSFunction *fun = js_ConvertToFunction(cx, &argv[1], JS_FALSE);
    if (!fun)
        return JS_FALSE;
    /* A closure stays itself: its function alone would run in the scope it
     * was compiled in, not the one it closes over. */
    JSObject *handler = JSVAL_TO_OBJECT(argv[1]);
    if (OBJ_GET_CLASS(handler) != &js_ClosureClass)
        handler = fun->object;
    argv[1] = OBJECT_TO_JSVAL(handler);
    jsid id;
    if (JSVAL_IS_INT(argv[0])) {
        id = (jsid)argv[0];
    } else {
        JSAtom *atom = js_StringAtomOfValue(cx, argv[0]);
        if (!atom)
            return JS_FALSE;
        id = ATOM_TO_JSID(atom);
    }
    jsval value;
    uintn attrs;
    if (!OBJ_CHECK_ACCESS(cx, obj, id, JSACC_WATCH, &value, &attrs))
        return JS_FALSE;
    if (attrs & JSPROP_READONLY)
        return JS_TRUE;
    return JS_SetWatchPoint(cx, obj, argv[0], obj_watch_handler,
                            (void *)(prword)OBJECT_TO_JSVAL(handler));
}

static JSBool obj_unwatch(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *)
{
    JS_ClearWatchPoint(cx, obj, argv[0], NULL, NULL);
    return JS_TRUE;
}

static JSFunctionSpec object_methods[] = {
    {"toSource", js_ObjectToSource, 0, 0, 2},
    {"toString", js_ObjectToString, 0, 0, 2},
    {"valueOf", obj_valueOf, 0, 0, 0},
    {"eval", obj_eval, 1, 0, 1},
    {"watch", obj_watch, 2, 0, 0},
    {"unwatch", obj_unwatch, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

static JSBool Object(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    JSObject *obj = NULL;
    if (argc != 0 && !js_ValueToObject(cx, argv[0], &obj))
        return JS_FALSE;
    if (!obj) {
        if (JS_IsConstructing(cx))
            return JS_TRUE;
        obj = js_NewObject(cx, &js_ObjectClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
    }
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

JSClass js_ObjectClass = {
    "Object", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, NULL, NULL,
    NULL, NULL, NULL, NULL,
};

/* The With class. */

/* The object a With object's operation works on: its prototype, or the
 * With object itself when it has none. */
static JSObject *with_target(JSObject *obj)
{
    JSObject *proto = OBJ_GET_PROTO(obj);
    return proto ? proto : obj;
}

#define WITH_FORWARD(call, native)                            \
    JSObject *target = with_target(obj);                      \
    return target == obj ? native : target->map->ops->call

static JSBool with_LookupProperty(JSContext *cx, JSObject *obj, jsid id, JSObject **objp,
                                  JSProperty **propp)
{
    WITH_FORWARD(lookupProperty, js_LookupProperty(cx, obj, id, objp, propp))
        (cx, target, id, objp, propp);
}

static JSBool with_GetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    WITH_FORWARD(getProperty, js_GetProperty(cx, obj, id, vp))(cx, target, id, vp);
}

static JSBool with_SetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    WITH_FORWARD(setProperty, js_SetProperty(cx, obj, id, vp))(cx, target, id, vp);
}

static JSBool with_GetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                                 uintn *attrsp)
{
    WITH_FORWARD(getAttributes, js_GetAttributes(cx, obj, id, prop, attrsp))
        (cx, target, id, prop, attrsp);
}

static JSBool with_SetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                                 uintn *attrsp)
{
    WITH_FORWARD(setAttributes, js_SetAttributes(cx, obj, id, prop, attrsp))
        (cx, target, id, prop, attrsp);
}

static JSBool with_DeleteProperty(JSContext *cx, JSObject *obj, jsid id, jsval *rval)
{
    WITH_FORWARD(deleteProperty, js_DeleteProperty(cx, obj, id, rval))(cx, target, id, rval);
}

static JSBool with_DefaultValue(JSContext *cx, JSObject *obj, JSType hint, jsval *vp)
{
    WITH_FORWARD(defaultValue, js_DefaultValue(cx, obj, hint, vp))(cx, target, hint, vp);
}

static JSBool with_Enumerate(JSContext *cx, JSObject *obj, JSIterateOp op, jsval *statep,
                             jsid *idp)
{
    WITH_FORWARD(enumerate, js_Enumerate(cx, obj, op, statep, idp))(cx, target, op, statep, idp);
}

static JSBool with_CheckAccess(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode,
                               jsval *vp, uintn *attrsp)
{
    WITH_FORWARD(checkAccess, js_CheckAccess(cx, obj, id, mode, vp, attrsp))
        (cx, target, id, mode, vp, attrsp);
}

static JSObject *with_ThisObject(JSContext *cx, JSObject *obj)
{
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (!proto)
        return obj;
    return proto->map->ops->thisObject ? proto->map->ops->thisObject(cx, proto) : proto;
}

JSObjectOps js_WithObjectOps = {
    js_NewObjectMap,     js_DestroyObjectMap, with_LookupProperty, js_DefineProperty,
    with_GetProperty,    with_SetProperty,    with_GetAttributes,  with_SetAttributes,
    with_DeleteProperty, with_DefaultValue,   with_Enumerate,      with_CheckAccess,
    with_ThisObject,     NULL,                NULL,                NULL,
    NULL,                NULL,
};

static JSObjectOps *with_getObjectOps(JSContext *, JSClass *)
{
    return &js_WithObjectOps;
}

JSClass js_WithClass = {
    "With", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, with_getObjectOps, NULL,
    NULL, NULL, NULL, NULL,
};

/*
 * With(proto [, parent]): the slots are set through the cycle-checking
 * setter; the parent defaults to the caller's scope chain.  Under new the
 * object to set up is the one constructed (argv[-1]): the `this` a native
 * receives is its this-object, which for a With object is its prototype's.
 */
static JSBool With(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    JSObject *obj;
    if (JS_IsConstructing(cx)) {
        obj = JSVAL_TO_OBJECT(argv[-1]);
    } else {
        obj = js_NewObject(cx, &js_WithClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
    }
    *rval = OBJECT_TO_JSVAL(obj);
    JSObject *target;
    jsval v;
    if (argc > 0) {
        if (!js_ValueToObject(cx, argv[0], &target))
            return JS_FALSE;
        v = OBJECT_TO_JSVAL(target);
        if (!obj_setSlot(cx, obj, INT_TO_JSVAL(JSSLOT_PROTO), &v))
            return JS_FALSE;
    }
    if (argc > 1) {
        if (!js_ValueToObject(cx, argv[1], &target))
            return JS_FALSE;
    } else {
        JSStackFrame *caller = cx->fp ? cx->fp->down : NULL;
        target = caller ? js_FrameScopeChain(cx, caller) : NULL;
        if (!target && caller && caller->scopeChain)
            return JS_FALSE;
        js_ExposeCallObjects(cx, target);
    }
    v = OBJECT_TO_JSVAL(target);
    return obj_setSlot(cx, obj, INT_TO_JSVAL(JSSLOT_PARENT), &v);
}

JSObject *js_InitObjectClass(JSContext *cx, JSObject *obj)
{
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_ObjectClass, Object, 1, object_props,
                                   object_methods, NULL, NULL);
    if (!proto || !JS_InitClass(cx, obj, NULL, &js_WithClass, With, 0, NULL, NULL, NULL, NULL))
        return NULL;
    return proto;
}
