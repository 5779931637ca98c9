/*
 * jsobj.cpp: object creation and finalization, slots, and the native
 * object operations with the order of their class hooks.
 */
#include "jsobj.h"

#include <string.h>

#include <basert16/prprf.h>
#include <basert16/prhost.h>

#include "jsbool.h"
#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsdecomp.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobjclass.h"
#include "jspcache.h"
#include "jsscope.h"
#include "jsstr.h"
#include "jsstdinit.h"

JSObjectOps js_ObjectOps = {
    js_NewObjectMap, js_DestroyObjectMap, js_LookupProperty, js_DefineProperty,
    js_GetProperty, js_SetProperty, js_GetAttributes, js_SetAttributes,
    js_DeleteProperty, js_DefaultValue, js_Enumerate, js_CheckAccess,
    NULL, NULL, js_Call, js_Construct, NULL, js_HasInstance,
};

#define ATOM_ID(cx, name) ATOM_TO_JSID((cx)->runtime->atomState.name)

/* Maps. */

void js_InitObjectMap(JSObjectMap *map, int32 nrefs, JSObjectOps *ops, JSClass *clasp)
{
    map->nrefs = nrefs;
    map->ops = ops;
    map->nslots = 0;
    map->freeslot = JSSLOT_START(clasp);
}

JSObjectMap *js_HoldObjectMap(JSContext *, JSObjectMap *map)
{
    map->nrefs++;
    return map;
}

JSObjectMap *js_DropObjectMap(JSContext *cx, JSObjectMap *map, JSObject *obj)
{
    if (--map->nrefs == 0) {
        map->ops->destroyObjectMap(cx, map);
        return NULL;
    }
    if (MAP_IS_SCOPE(map) && ((JSScope *)map)->object == obj)
        ((JSScope *)map)->object = NULL;
    return map;
}

JSObjectMap *js_NewObjectMap(JSContext *cx, int32 nrefs, JSObjectOps *ops, JSClass *clasp,
                             JSObject *obj)
{
    return (JSObjectMap *)js_NewScope(cx, nrefs, ops, clasp, obj);
}

void js_DestroyObjectMap(JSContext *cx, JSObjectMap *map)
{
    js_DestroyScope(cx, (JSScope *)map);
}

/* Helpers. */

static JSBool js_is_function_value(jsval v)
{
    return !JSVAL_IS_PRIMITIVE(v) && OBJ_GET_CLASS(JSVAL_TO_OBJECT(v)) == &js_FunctionClass;
}

static JS_COLD void js_report_id_error(JSContext *cx, const char *format, jsid id)
{
    js_ReportValueError(cx, format, js_IdToValue(id));
}

/* Creation and finalization. */


JSBool js_ConstructorParent(JSContext *cx, JSObject *proto, JSObject **parentp)
{
    *parentp = NULL;
    jsval ctor;
    if (!js_GetPropertyCached(cx, proto, ATOM_ID(cx, constructorAtom), &ctor))
        return JS_FALSE;
    if (!JSVAL_IS_PRIMITIVE(ctor))
        *parentp = OBJ_GET_PARENT(JSVAL_TO_OBJECT(ctor));
    return JS_TRUE;
}

JSObject *js_NewObject(JSContext *cx, JSClass *clasp, JSObject *proto, JSObject *parent)
{
    return js_NewObjectWithSlots(cx, clasp, proto, parent, JS_INITIAL_NSLOTS);
}

#if defined(__SANITIZE_ADDRESS__)
#define OBJ_KEEP_SLOT_VECTORS 0  /* every vector is freed, so a use after it is caught */
#else
#define OBJ_KEEP_SLOT_VECTORS 1
#endif

/* A vector of nslots slots: a kept one of that size, counted in the bytes
 * the collector's allocation trigger sees just as a new one is, else a new
 * one; null after a report. */
static jsval *obj_new_slot_vector(JSContext *cx, uint32 nslots)
{
    JSSlotVectors *kept = &cx->runtime->slotVectors;
    uint32 size = nslots - JS_INITIAL_NSLOTS;
    void *p = size < SLOT_VECTOR_SIZES ? kept->lists[size] : NULL;
    if (OBJ_KEEP_SLOT_VECTORS && p) {
        kept->lists[size] = *(void **)p;
        kept->counts[size]--;
        cx->runtime->gcMallocBytes += nslots * sizeof(jsval);
        return (jsval *)p;
    }
    return (jsval *)js_malloc(cx, nslots * sizeof(jsval));
}

/* Frees every vector kept. */
static void obj_free_slot_vectors(JSSlotVectors *kept)
{
    for (uintn size = 0; size < SLOT_VECTOR_SIZES; size++) {
        while (void *p = kept->lists[size]) {
            kept->lists[size] = *(void **)p;
            rt_free(p);
        }
        kept->counts[size] = 0;
    }
}

/* Frees a finalized object's slots, kept for reuse when nslots (0 when not
 * known) is a size kept and there is room; the first of a sweep frees what
 * the sweep before kept. */
static void obj_free_slot_vector(JSContext *cx, jsval *slots, uint32 nslots)
{
    JSRuntime *rt = cx->runtime;
    JSSlotVectors *kept = &rt->slotVectors;
    if (kept->gcNumber != rt->gcNumber) {
        obj_free_slot_vectors(kept);
        kept->gcNumber = rt->gcNumber;
    }
    uint32 size = nslots - JS_INITIAL_NSLOTS;
    if (OBJ_KEEP_SLOT_VECTORS && slots && size < SLOT_VECTOR_SIZES &&
        kept->counts[size] < SLOT_VECTORS_KEPT) {
        *(void **)slots = kept->lists[size];
        kept->lists[size] = slots;
        kept->counts[size]++;
        return;
    }
    rt_free(slots);
}

void js_FinishSlotVectors(JSRuntime *rt)
{
    obj_free_slot_vectors(&rt->slotVectors);
}

JSObject *js_NewObjectWithSlots(JSContext *cx, JSClass *clasp, JSObject *proto, JSObject *parent,
                                uint32 minSlots)
{
    /*
     * The prototype and parent are found before the object is allocated:
     * finding them may run hooks that allocate, and the new object would
     * have no root but the newborn one.
     */
    if (!proto && !js_GetNewObjectPrototype(cx, clasp, &proto))
        goto bad;
    {
        JSObjectOps *ops = clasp->getObjectOps ? clasp->getObjectOps(cx, clasp) : NULL;
        if (!ops)
            ops = &js_ObjectOps;
        JSBool share = proto && proto->map->ops == ops;
        if (share && !parent && !js_ConstructorParent(cx, proto, &parent))
            goto bad;

        /* Plain objects made on this prototype lately grew past the first
         * slots: this one starts with what they grew to, in a scope of its
         * own (as the first property it gains would give it), so it need not
         * grow again.  Objects of other classes (Call objects, whose shared
         * map lets the scope-chain search skip them) share until they
         * differ. */
        uint32 nslots = minSlots > JS_INITIAL_NSLOTS ? minSlots : JS_INITIAL_NSLOTS;
        if (share && clasp == &js_ObjectClass && MAP_IS_SCOPE(proto->map) &&
            OBJ_SCOPE(proto)->object == proto && OBJ_SCOPE(proto)->heirSlots > JS_INITIAL_NSLOTS) {
            if (OBJ_SCOPE(proto)->heirSlots > nslots)
                nslots = OBJ_SCOPE(proto)->heirSlots;
            share = JS_FALSE;
        }

        JSObject *obj = (JSObject *)js_AllocGCThing(cx, GCX_OBJECT);
        if (!obj)
            return NULL;
        if (share) {
            obj->map = js_HoldObjectMap(cx, proto->map);
        } else {
            JSObjectMap *map = ops->newObjectMap(cx, 1, ops, clasp, obj);
            if (!map)
                goto bad;
            if (map->nslots == 0)
                map->nslots = nslots;
            if (MAP_IS_SCOPE(map))
                ((JSScope *)map)->heirless = JS_TRUE;
            obj->map = map;
        }
        js_MarkPrototype(proto);
        jsval *slots = obj_new_slot_vector(cx, nslots);
        if (!slots) {
            /* Left without a map, the thing is an empty object to the
             * sweep, which finalizes nothing of it. */
            js_DropObjectMap(cx, obj->map, obj);
            obj->map = NULL;
            goto bad;
        }
        slots[JSSLOT_PROTO] = OBJECT_TO_JSVAL(proto);
        slots[JSSLOT_PARENT] = OBJECT_TO_JSVAL(parent);
        slots[JSSLOT_CLASS] = PRIVATE_TO_JSVAL(clasp);
        slots[JSSLOT_PRIVATE] = JSVAL_VOID;
        slots[JSSLOT_PRIVATE + 1] = JSVAL_VOID;
        for (uint32 i = JS_INITIAL_NSLOTS; i < nslots; i++)
            slots[i] = JSVAL_VOID;
        obj->slots = slots;
        return obj;
    }

bad:
    cx->newborn[GCX_OBJECT] = NULL;
    return NULL;
}

void js_FinalizeObject(JSContext *cx, JSObject *obj)
{
    if (!obj->map)
        return;
    /* Its watch points went before the sweep (js_SweepWatchPoints). */
    if (obj->slots) {
        JSClass *clasp = OBJ_GET_CLASS(obj);
        if (clasp->finalize && clasp->finalize != JS_FinalizeStub)
            clasp->finalize(cx, obj);
    }
    /* The slots go with the object: the properties of a scope it alone
     * holds need not free theirs one by one. */
    JSObjectMap *map = obj->map;
    JSBool owner = MAP_IS_SCOPE(map) && ((JSScope *)map)->object == obj;
    /* The owner's map counts its slots; a sharer's counts another's. */
    uint32 nslots = owner ? map->nslots : 0;
    if (map->nrefs == 1 && owner)
        ((JSScope *)map)->object = NULL;
    js_DropObjectMap(cx, map, obj);
    obj->map = NULL;
    obj_free_slot_vector(cx, obj->slots, nslots);
    obj->slots = NULL;
}

/* The atom of a class name: objects are made by class name often, so the
 * runtime remembers the atoms of recent names by the address of the name,
 * checking the characters as well (a name's memory may be reused for
 * another).  Every collection forgets them, since it may sweep atoms. */
static JSAtom *obj_class_name_atom(JSContext *cx, const char *name)
{
    JSClassAtomEntry *entry =
        &cx->runtime->classAtoms[((prword)name >> 2) & (JS_CLASS_ATOM_ENTRIES - 1)];
    if (entry->name == name && entry->atom) {
        JSString *str = ATOM_TO_STRING(entry->atom);
        uintn i = 0;
        while (i < str->length && str->chars[i] == (jschar)(uint8)name[i])
            i++;
        if (i == str->length && name[i] == '\0')
            return entry->atom;
    }
    JSAtom *atom = js_Atomize(cx, name, (uint16)strlen(name), 0);
    if (atom) {
        entry->name = name;
        entry->atom = atom;
    }
    return atom;
}

JSBool js_FindConstructor(JSContext *cx, const char *name, jsval *vp)
{
    JSAtom *atom = obj_class_name_atom(cx, name);
    if (!atom)
        return JS_FALSE;

    JSObject *obj = NULL;
    if (cx->fp && cx->fp->scopeChain) {
        obj = cx->fp->scopeChain;
        for (JSObject *parent; (parent = OBJ_GET_PARENT(obj)) != NULL;)
            obj = parent;
    } else {
        obj = cx->globalObject;
    }
    *vp = JSVAL_VOID;
    if (!obj)
        return JS_TRUE;

    JSObject *pobj;
    JSProperty *prop;
    jsid id = ATOM_TO_JSID(atom);
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, obj, id);
    if (entry && !(entry & 1)) {
        *vp = OBJ_GET_SLOT(obj, ((JSScopeProperty *)entry)->slot);
        return JS_TRUE;
    }
    if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (!prop)
        return JS_TRUE;
    JSBool ok = JS_TRUE;
    if (OBJ_IS_NATIVE(pobj)) {
        *vp = OBJ_GET_SLOT(pobj, ((JSScopeProperty *)prop)->slot);
        js_PropertyCacheFill(cx, pobj, (prword)prop);
    } else {
        ok = OBJ_GET_PROPERTY(cx, pobj, id, vp);
    }
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    return ok;
}

/* A constructor's prototype property.  Objects are made by class name (each
 * function call's Call object is one) and by new often, so when the cache
 * holds the property with the function class's own getter, the slot is the
 * answer: that getter computes only the arity, length, caller, name and
 * numbered properties and leaves every other property's value as it is. */
JSBool js_GetConstructorPrototype(JSContext *cx, JSObject *ctor, jsval *vp)
{
    jsid id = ATOM_ID(cx, classPrototypeAtom);
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, ctor, id);
    if (entry && !(entry & 1) &&
        ((JSScopeProperty *)entry)->getter == js_FunctionClass.getProperty) {
        *vp = OBJ_GET_SLOT(ctor, ((JSScopeProperty *)entry)->slot);
        return JS_TRUE;
    }
    return js_GetPropertyCached(cx, ctor, id, vp);
}

JSBool js_GetClassPrototype(JSContext *cx, const char *name, JSObject **protop)
{
    jsval v;
    if (!js_FindConstructor(cx, name, &v))
        return JS_FALSE;
    if (js_is_function_value(v) && !js_GetConstructorPrototype(cx, JSVAL_TO_OBJECT(v), &v))
        return JS_FALSE;
    *protop = JSVAL_IS_OBJECT(v) ? JSVAL_TO_OBJECT(v) : NULL;
    return JS_TRUE;
}

/* A class's prototype read through the memo of where it was found last,
 * as js_FindConstructor and js_GetConstructorPrototype read it: the same
 * top object (a forgotten memo has none), its property still naming the
 * class (a property deleted but held elsewhere has no symbols left), the
 * constructor still its value, the constructor's prototype property still
 * so named. */
static inline JSBool obj_memo_prototype(JSContext *cx, const JSClassAtomMemo *memo,
                                        JSObject *top, JSObject **protop)
{
    if (top != memo->top || !memo->ctorProp->symbols || !memo->protoProp->symbols ||
        js_PropertyCacheEntryId((prword)memo->ctorProp) != ATOM_TO_JSID(memo->atom) ||
        OBJ_GET_SLOT(top, memo->ctorProp->slot) != OBJECT_TO_JSVAL(memo->ctor) ||
        js_PropertyCacheEntryId((prword)memo->protoProp) != ATOM_ID(cx, classPrototypeAtom))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(memo->ctor, memo->protoProp->slot);
    if (JSVAL_IS_PRIMITIVE(v))
        return JS_FALSE;
    *protop = JSVAL_TO_OBJECT(v);
    return JS_TRUE;
}

void js_ForgetPrototypeMemos(JSContext *cx, JSScopeProperty *sprop)
{
    for (JSClassAtomMemo &memo : cx->runtime->classAtomMemos) {
        if (memo.ctorProp == sprop || memo.protoProp == sprop)
            memo = {memo.clasp, memo.atom, NULL, NULL, NULL, NULL};
    }
}

/* The memo of a class's name atom, taken over for it (the atom null until
 * looked up, the place forgotten) when it served another class. */
static inline JSClassAtomMemo *obj_class_atom_memo(JSContext *cx, JSClass *clasp)
{
    JSClassAtomMemo *memo = &cx->runtime->classAtomMemos[JS_CLASS_ATOM_MEMO_INDEX(clasp)];
    if (memo->clasp != clasp)
        *memo = {clasp, NULL, NULL, NULL, NULL, NULL};
    return memo;
}

/* A class's prototype when the cache holds the constructor on top, the
 * scope chain's top object, and its prototype, read as js_FindConstructor
 * and js_GetConstructorPrototype read them; false when it does not.  What
 * the cache held is remembered in the memo for the next object. */
static JSBool obj_fill_prototype_memo(JSContext *cx, JSClassAtomMemo *memo, JSObject *top,
                                      JSObject **protop)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    prword ctorEntry = js_PropertyCacheProbe(cache, top, ATOM_TO_JSID(memo->atom));
    if (!ctorEntry || (ctorEntry & 1))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(top, ((JSScopeProperty *)ctorEntry)->slot);
    if (!js_is_function_value(v))
        return JS_FALSE;
    JSObject *ctor = JSVAL_TO_OBJECT(v);
    prword protoEntry = js_PropertyCacheProbe(cache, ctor, ATOM_ID(cx, classPrototypeAtom));
    if (!protoEntry || (protoEntry & 1) ||
        ((JSScopeProperty *)protoEntry)->getter != js_FunctionClass.getProperty)
        return JS_FALSE;
    v = OBJ_GET_SLOT(ctor, ((JSScopeProperty *)protoEntry)->slot);
    if (JSVAL_IS_PRIMITIVE(v))
        return JS_FALSE;
    *protop = JSVAL_TO_OBJECT(v);
    memo->top = top;
    memo->ctorProp = (JSScopeProperty *)ctorEntry;
    memo->ctor = ctor;
    memo->protoProp = (JSScopeProperty *)protoEntry;
    memo->ctorProp->memoized = memo->protoProp->memoized = 1;
    return JS_TRUE;
}

/* The scope chain's top object, where a class's constructor is looked for,
 * when the memo has the class's atom and a frame runs; else null. */
static inline JSObject *obj_memo_top(JSContext *cx, const JSClassAtomMemo *memo)
{
    if (!memo->atom || !cx->fp || !cx->fp->scopeChain)
        return NULL;
    JSObject *top = cx->fp->scopeChain;
    for (JSObject *parent; (parent = OBJ_GET_PARENT(top)) != NULL;)
        top = parent;
    return top;
}

/* The memo's check is inline here and in js_GetNewObjectPrototype, where
 * most searches end (every Call object, every String method on a primitive
 * string); classes are static, so the name's atom needs no check of its
 * characters. */
JSBool js_CachedNewObjectPrototype(JSContext *cx, JSClass *clasp, JSObject **protop)
{
    JSClassAtomMemo *memo = obj_class_atom_memo(cx, clasp);
    JSObject *top = obj_memo_top(cx, memo);
    return top && (obj_memo_prototype(cx, memo, top, protop) ||
                   obj_fill_prototype_memo(cx, memo, top, protop));
}

/* The search after the memo's: the cache, else the constructor looked up
 * by name (the class's atom found for the memo's next use).  Finding the
 * atom may collect, which forgets every memo: the class comes apart. */
static JSBool obj_search_new_object_prototype(JSContext *cx, JSClass *clasp,
                                              JSClassAtomMemo *memo, JSObject *top,
                                              JSObject **protop)
{
    if (top && obj_fill_prototype_memo(cx, memo, top, protop))
        return JS_TRUE;
    if (!memo->atom)
        memo->atom = obj_class_name_atom(cx, clasp->name);
    return js_GetClassPrototype(cx, clasp->name, protop) &&
           (*protop || js_GetClassPrototype(cx, "Object", protop));
}

JSBool js_GetNewObjectPrototype(JSContext *cx, JSClass *clasp, JSObject **protop)
{
    JSClassAtomMemo *memo = obj_class_atom_memo(cx, clasp);
    JSObject *top = obj_memo_top(cx, memo);
    if (top && obj_memo_prototype(cx, memo, top, protop))
        return JS_TRUE;
    return obj_search_new_object_prototype(cx, clasp, memo, top, protop);
}

JSBool js_SetClassPrototype(JSContext *cx, JSObject *ctor, JSObject *proto, uintn attrs)
{
    return OBJ_DEFINE_PROPERTY(cx, ctor, ATOM_ID(cx, classPrototypeAtom), OBJECT_TO_JSVAL(proto),
                               NULL, NULL, attrs, NULL) &&
           OBJ_DEFINE_PROPERTY(cx, proto, ATOM_ID(cx, constructorAtom), OBJECT_TO_JSVAL(ctor),
                               NULL, NULL, 0, NULL);
}

/* Finds clasp's constructor and calls it with obj as `this` and no
 * arguments, on two slots above the running frame's stack pointer; obj
 * stays rooted in its slot meanwhile.  Without a running frame, a blank
 * one stands in for the call. */
static JSBool js_invoke_constructor(JSContext *cx, JSClass *clasp, JSObject *obj, jsval *rval)
{
    JSStackFrame blank;
    JSBool borrowed = cx->fp == NULL;
    if (borrowed) {
        memset(&blank, 0, sizeof blank);
        cx->fp = &blank;
    }
    void *mark;
    jsval *sp = js_AllocStack(cx, 2, &mark);
    JSBool ok = sp != NULL;
    if (ok) {
        JSStackFrame *fp = cx->fp;
        jsval *oldsp = fp->sp;
        sp[0] = JSVAL_VOID;
        sp[1] = OBJECT_TO_JSVAL(obj);
        fp->sp = sp + 2;
        /* A blank frame has no scope chain: the search takes the global
         * object, as without a frame. */
        ok = js_FindConstructor(cx, clasp->name, &sp[0]) && js_Invoke(cx, 0, JS_TRUE);
        *rval = sp[0];
        fp->sp = oldsp;
        js_FreeStack(cx, mark);
    }
    if (borrowed)
        cx->fp = NULL;
    return ok;
}

JSObject *js_ConstructObject(JSContext *cx, JSClass *clasp, JSObject *proto, JSObject *parent)
{
    JSObject *obj = js_NewObject(cx, clasp, proto, parent);
    jsval rval;
    if (!obj || !js_invoke_constructor(cx, clasp, obj, &rval)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    return JSVAL_IS_OBJECT(rval) ? JSVAL_TO_OBJECT(rval) : obj;
}

/* Slots. */

static JSBool js_resize_slots(JSContext *cx, JSObject *obj, uint32 nslots)
{
    if (nslots > JS_MAX_SLOTS) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    size_t nbytes = nslots * sizeof(jsval);
    jsval *slots = obj->slots ? (jsval *)js_realloc(cx, obj->slots, nbytes)
                              : (jsval *)js_malloc(cx, nbytes);
    if (!slots)
        return JS_FALSE;
    obj->slots = slots;
    obj->map->nslots = nslots;
    /* The prototype remembers how far its heirs grow. */
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (proto && MAP_IS_SCOPE(proto->map) && nslots <= SCOPE_HEIR_SLOTS_MAX) {
        JSScope *pscope = OBJ_SCOPE(proto);
        if (pscope->object == proto && pscope->heirSlots < nslots)
            pscope->heirSlots = nslots;
    }
    return JS_TRUE;
}

JSBool js_ReserveSlots(JSContext *cx, JSObject *obj, uint32 count)
{
    JSObjectMap *map = obj->map;
    return map->freeslot + count <= map->nslots || js_resize_slots(cx, obj, map->freeslot + count);
}

JSBool js_AllocSlot(JSContext *cx, JSObject *obj, uint32 *slotp)
{
    JSObjectMap *map = obj->map;
    if (map->freeslot >= map->nslots) {
        uint32 n = map->freeslot;
        uint32 nslots = n < JS_INITIAL_NSLOTS ? JS_INITIAL_NSLOTS : n + (n + 1) / 2;
        if (!js_resize_slots(cx, obj, nslots))
            return JS_FALSE;
    }
    *slotp = map->freeslot++;
    return JS_TRUE;
}

void js_FreeSlot(JSContext *, JSObject *obj, uint32 slot)
{
    JSObjectMap *map = obj->map;
    obj->slots[slot] = JSVAL_VOID;
    if (map->freeslot == slot + 1)
        map->freeslot = slot;
    if (map->nslots > JS_INITIAL_NSLOTS && map->freeslot < map->nslots / 2) {
        uint32 nslots = map->freeslot + map->freeslot / 2;
        jsval *slots = (jsval *)rt_realloc(obj->slots, nslots * sizeof(jsval));
        if (slots) {
            obj->slots = slots;
            map->nslots = nslots;
        }
    }
}

/* Ids. */

jsid js_CheckForStringIndex(jsid id)
{
    if (!JSID_IS_ATOM(id))
        return id;
    JSAtom *atom = JSID_TO_ATOM(id);
    if ((atom->flags & ATOM_NOINDEX) || !ATOM_IS_STRING(atom))
        return id;
    JSString *str = ATOM_TO_STRING(atom);
    const jschar *cp = str->chars;
    uintn n = str->length;
    jsuint index = 0;
    JSBool isIndex = n != 0 && n <= 10 && (cp[0] != '0' || n == 1);
    for (uintn i = 0; isIndex && i < n; i++) {
        jsuint digit = cp[i] - '0';
        isIndex = cp[i] >= '0' && cp[i] <= '9' &&
                  (i != n - 1 || index < 107374182 || (index == 107374182 && digit < 3));
        index = index * 10 + digit;
    }
    if (!isIndex) {
        atom->flags |= ATOM_NOINDEX;
        return id;
    }
    return INT_TO_JSVAL(index);
}

/* js_CheckForStringIndex with its common answers inline: an integer id,
 * and an atom already known to spell no index. */
static inline jsid obj_string_index(jsid id)
{
    if (!JSID_IS_ATOM(id) || (JSID_TO_ATOM(id)->flags & ATOM_NOINDEX))
        return id;
    return js_CheckForStringIndex(id);
}

/* Lookup. */

static uintn js_resolve_flags(JSContext *cx)
{
    JSStackFrame *fp = cx->fp;
    if (!fp || !fp->pc || *fp->pc >= JSOP_LIMIT)
        return 0;
    uint32 format = js_OpcodeInfoTable[*fp->pc].format;
    uintn flags = 0;
    if ((format & OPFMT_MODEMASK) != OPFMT_NAME)
        flags |= JSRESOLVE_QUALIFIED;
    if (format & OPFMT_SET)
        flags |= JSRESOLVE_ASSIGNING;
    return flags;
}

static JSSymbol *js_lookup_native(JSContext *cx, JSObject *obj, jsid id, PRHashNumber hash)
{
    if (!OBJ_IS_NATIVE(obj))
        return NULL;
    JSScope *scope = OBJ_SCOPE(obj);
    /* A map shared with a prototype that has since made its own holds
     * nothing of obj's. */
    if (scope->object != obj && !js_SharedMapCurrent(obj))
        return NULL;
    return scope->ops->lookup(cx, scope, id, hash);
}

static JSBool js_is_resolving(JSContext *cx, JSObject *obj, jsid id)
{
    for (JSResolving *r = cx->resolving; r; r = r->next) {
        if (r->obj == obj && r->id == id)
            return JS_TRUE;
    }
    return JS_FALSE;
}

/* Runs obj's resolve hook for id and looks the id up again where the hook
 * says it now lives; *symp and *scopep receive the symbol and its scope
 * (the symbol null when the hook defined nothing). */
static JSBool js_resolve(JSContext *cx, JSObject *obj, JSClass *clasp, jsid id, PRHashNumber hash,
                         JSSymbol **symp, JSScope **scopep)
{
    JSResolving resolving = {obj, id, cx->resolving};
    cx->resolving = &resolving;
    JSObject *holder = obj;
    JSBool ok;
    if (clasp->flags & JSCLASS_NEW_RESOLVE) {
        holder = NULL;
        JSNewResolveOp resolve = (JSNewResolveOp)(void (*)(void))clasp->resolve;
        ok = resolve(cx, obj, js_IdToValue(id), js_resolve_flags(cx), &holder);
    } else {
        ok = clasp->resolve(cx, obj, js_IdToValue(id));
    }
    cx->resolving = resolving.next;
    if (ok && holder && (*symp = js_lookup_native(cx, holder, id, hash)) != NULL)
        *scopep = OBJ_SCOPE(holder);
    return ok;
}

JSBool js_LookupProperty(JSContext *cx, JSObject *obj, jsid id, JSObject **objp,
                         JSProperty **propp)
{
    id = obj_string_index(id);
    PRHashNumber hash = js_HashId(id);
    JSScope *lastScope = NULL;

    for (;;) {
        JSScope *scope = OBJ_SCOPE(obj);
        if (scope != lastScope) {
            /* A map shared with a prototype that has since made its own
             * holds nothing of obj's: the search goes on past obj. */
            JSBool current = scope->object == obj || js_SharedMapCurrent(obj);
            JSSymbol *sym = current ? scope->ops->lookup(cx, scope, id, hash) : NULL;
            /* The caller wants the element's property record. */
            if (!sym && current && js_RunElement(scope, id)) {
                if (!js_SpreadElementRun(cx, scope))
                    return JS_FALSE;
                sym = scope->ops->lookup(cx, scope, id, hash);
            }
            JSClass *clasp = OBJ_GET_CLASS(obj);
            if (!sym && clasp->resolve != JS_ResolveStub && !js_is_resolving(cx, obj, id) &&
                !js_resolve(cx, obj, clasp, id, hash, &sym, &scope))
                return JS_FALSE;
            if (sym && sym_property(sym)) {
                *objp = scope->object;
                *propp = (JSProperty *)sym_property(sym);
                return JS_TRUE;
            }
            lastScope = current ? OBJ_SCOPE(obj) : NULL;
        }
        JSObject *proto = OBJ_GET_PROTO(obj);
        if (!proto) {
            *objp = NULL;
            *propp = NULL;
            return JS_TRUE;
        }
        if (!OBJ_IS_NATIVE(proto))
            return OBJ_LOOKUP_PROPERTY(cx, proto, id, objp, propp);
        obj = proto;
    }
}

/* Define, get, set. */

JSBool js_DefineProperty(JSContext *cx, JSObject *obj, jsid id, jsval value,
                         JSPropertyOp getter, JSPropertyOp setter, uintn attrs,
                         JSProperty **propp)
{
    id = obj_string_index(id);
    JSClass *clasp = OBJ_GET_CLASS(obj);
    if (!getter)
        getter = clasp->getProperty;
    if (!setter)
        setter = clasp->setProperty;

    JSScopeProperty *sprop;
    JSScope *scope = js_GetMutableScope(cx, obj, id, getter, setter, attrs, &sprop);
    if (!scope)
        return JS_FALSE;
    /* An element defined again is made again, after every other property:
     * it leaves the run. */
    if (js_RunElement(scope, id))
        js_RemoveRunElement(scope, (uint32)JSVAL_TO_INT(id));
    JSBool hooked = JS_FALSE;
    if (!propp && getter == JS_PropertyStub && setter == JS_PropertyStub &&
        attrs == JSPROP_ENUMERATE && js_ElementRunTakes(cx, obj, scope, id)) {
        if (!clasp->addProperty(cx, obj, id, &value))
            return JS_FALSE;
        /* Unless the hook ran code that changed the scope. */
        if (js_ElementRunTakes(cx, obj, scope, id))
            return js_AppendRunElement(cx, scope, id, value);
        hooked = JS_TRUE;
    }
    sprop = js_NewScopeProperty(cx, scope, id, getter, setter, attrs);
    if (!sprop)
        return JS_FALSE;
    if ((!hooked && !clasp->addProperty(cx, obj, sprop->id, &value)) ||
        !scope->ops->add(cx, scope, id, sprop)) {
        js_DestroyScopeProperty(cx, scope, sprop);
        return JS_FALSE;
    }
    js_PropertyCacheFill(cx, obj, (prword)sprop);
    OBJ_SET_SLOT(obj, sprop->slot, value);
    if (propp)
        *propp = (JSProperty *)sprop;
    return JS_TRUE;
}

JSBool js_DefineFreshProperty(JSContext *cx, JSObject *obj, jsid id, jsval value, uintn attrs)
{
    JSScope *scope = js_MakeScopeOwn(cx, obj);
    return scope && js_AddFreshProperty(cx, obj, scope, id, value, JS_PropertyStub,
                                        JS_PropertyStub, attrs);
}

JSBool js_AddFreshProperty(JSContext *cx, JSObject *obj, JSScope *scope, jsid id, jsval value,
                           JSPropertyOp getter, JSPropertyOp setter, uintn attrs)
{
    JSScopeProperty *sprop = js_NewScopeProperty(cx, scope, id, getter, setter, attrs);
    if (!sprop)
        return JS_FALSE;
    if (!scope->ops->add(cx, scope, id, sprop)) {
        js_DestroyScopeProperty(cx, scope, sprop);
        return JS_FALSE;
    }
    OBJ_SET_SLOT(obj, sprop->slot, value);
    return JS_TRUE;
}

/* Looks id up in obj's own scope when it is in list form (or reads a
 * layout in list form) and id is no index, or an element of a layout's:
 * a new object's first reads miss the cache, and its own few symbols
 * answer them.  *spropp is the property found, or null; *lacksp tells that
 * the scope was searched and has no symbol for id. */
static void obj_own_list_property(JSObject *obj, jsid id, JSScopeProperty **spropp,
                                  JSBool *lacksp)
{
    *spropp = NULL;
    *lacksp = JS_FALSE;
    JSScope *scope = OBJ_SCOPE(obj);
    if (!MAP_IS_SCOPE(obj->map) || scope->object != obj)
        return;
    if (scope->ops == &js_list_scope_ops) {
        if (!JSID_IS_ATOM(id) || !(JSID_TO_ATOM(id)->flags & ATOM_NOINDEX))
            return;
    } else {
        if (scope->ops != &js_layout_scope_ops)
            return;
        scope = (JSScope *)scope->data;
        if (scope->ops != &js_list_scope_ops ||
            (JSID_IS_ATOM(id) && !(JSID_TO_ATOM(id)->flags & ATOM_NOINDEX)))
            return;
    }
    for (JSSymbol *sym = (JSSymbol *)scope->data; sym; sym = (JSSymbol *)sym->entry.next) {
        if (sym_id(sym) == id) {
            *spropp = sym_property(sym);
            return;
        }
    }
    *lacksp = JS_TRUE;
}

JSBool js_GetPropertyCacheMiss(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    /* Found in the shared map, the owner's property is obj's read: the
     * search would neither resolve nor look further. */
    JSObject *owner = js_SharedMapCurrent(obj) ? OBJ_SCOPE(obj)->object : NULL;
    prword entry = owner ? js_PropertyCacheProbe(&cx->runtime->propertyCache, owner, id) : 0;
    if (!entry || (entry & 1))
        return OBJ_GET_PROPERTY(cx, obj, id, vp);
    return js_ReadCachedProperty(cx, obj, owner, (JSScopeProperty *)entry, vp);
}

/* The entry of the prototype search of (proto, id) while it holds; else
 * null.  Its sprop and holder are what it found (both null for nothing). */
static JSProtoReadEntry *obj_proto_search(JSPropertyCache *cache, JSObject *proto, jsid id)
{
    JSProtoReadEntry *entry = &cache->protoReads[PROTO_READ_HASH(proto, id)];
    if (entry->proto != proto || entry->id != id ||
        entry->generation != cache->generations[PROPERTY_CACHE_BUCKET(id)])
        return NULL;
    JSScopeProperty *sprop = entry->sprop;
    if (sprop && (!sprop->symbols || sym_id(sprop->symbols) != id ||
                  !js_HolderNames(entry->holder, sprop->symbols)))
        return NULL;
    return entry;
}

/* The layout of plain objects that obj, which owns its scope, reads; else
 * null. */
static JSScope *obj_plain_layout(JSObject *obj)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->ops != &js_layout_scope_ops || scope->object != obj)
        return NULL;
    JSScope *layout = (JSScope *)scope->data;
    return layout->links ? layout : NULL;
}

JSBool js_GetInheritedCached(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->ops == &js_layout_scope_ops) {
        JSScope *layout = (JSScope *)scope->data;
        JSObject *holder;
        if (JSScopeProperty *sprop = js_ProtoReadProbe(cache, obj, layout, id, &holder))
            return js_ReadCachedProperty(cx, obj, holder, sprop, vp);
    }
    JSObject *proto = OBJ_GET_PROTO(obj);
    JSClass *clasp = OBJ_GET_CLASS(obj);
    JSProtoReadEntry *entry = proto && clasp->resolve == JS_ResolveStub
                                  ? obj_proto_search(&cx->runtime->propertyCache, proto, id)
                                  : NULL;
    if (entry) {
        JSScopeProperty *own;
        JSBool lacks;
        obj_own_list_property(obj, id, &own, &lacks);
        if (lacks && entry->sprop) {
            /* The next read by an object of obj's layout needs no search. */
            if (JSScope *layout = obj_plain_layout(obj))
                entry->lacking = layout;
            return js_ReadCachedProperty(cx, obj, entry->holder, entry->sprop, vp);
        }
        if (lacks) {
            *vp = JSVAL_VOID;
            return clasp->getProperty(cx, obj, js_IdToValue(id), vp);
        }
    }
    return js_GetProperty(cx, obj, id, vp);
}

/* Whether every link of the prototype chain from proto up to stop (or to
 * its end, stop null) is a native object that resolves nothing: a search
 * again would find what one did until the chain gains the id. */
static JSBool obj_chain_resolves_nothing(JSObject *proto, JSObject *stop)
{
    JSObject *link = proto;
    for (uintn depth = 0; link != stop; depth++, link = OBJ_GET_PROTO(link)) {
        if (!link || depth == 8 || !OBJ_IS_NATIVE(link) ||
            OBJ_GET_CLASS(link)->resolve != JS_ResolveStub)
            return JS_FALSE;
    }
    return JS_TRUE;
}

/* Fills the prototype search of (proto, id) with sprop, found for id on
 * holder by the search from proto (both null when it found nothing), when
 * the chain up to holder resolves nothing and sprop is holder's own under
 * its first symbol; lacking, a layout of plain objects that lacks id, or
 * null. */
static void obj_fill_proto_search(JSContext *cx, JSObject *proto, jsid id, JSScope *lacking,
                                  JSObject *holder, JSScopeProperty *sprop)
{
    if (!JSID_IS_ATOM(id) || !(JSID_TO_ATOM(id)->flags & ATOM_NOINDEX))
        return;
    if (sprop) {
        JSSymbol *sym = sprop->symbols;
        if (!sym || sym_id(sym) != id || !MAP_IS_SCOPE(holder->map) ||
            !js_HolderNames(holder, sym))
            return;
    }
    if (obj_chain_resolves_nothing(proto, holder))
        js_PropertyCacheFillProtoRead(cx, proto, id, lacking, holder, sprop);
}

JSBool js_GetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    if (MAP_IS_SCOPE(obj->map) && OBJ_SCOPE(obj)->run) {
        jsval *element = js_RunElement(OBJ_SCOPE(obj), obj_string_index(id));
        if (element) {
            *vp = *element;
            return JS_TRUE;
        }
    }
    JSScopeProperty *own;
    JSBool lacks;
    obj_own_list_property(obj, id, &own, &lacks);
    if (own && own->getter == JS_PropertyStub) {
        *vp = OBJ_GET_SLOT(obj, own->slot);
        js_PropertyCacheFillOwn(cx, obj, OBJ_SCOPE(obj), own);
        return JS_TRUE;
    }
    /* Lacking id, an object without a resolve hook leaves the search to
     * its prototype. */
    JSObject *start = obj;
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (lacks && OBJ_GET_CLASS(obj)->resolve == JS_ResolveStub && proto && OBJ_IS_NATIVE(proto))
        start = proto;

    JSObject *obj2;
    JSProperty *prop;
    if (!js_LookupProperty(cx, start, id, &obj2, &prop))
        return JS_FALSE;
    if (!prop) {
        if (start != obj)
            obj_fill_proto_search(cx, start, id, obj_plain_layout(obj), NULL, NULL);
        id = obj_string_index(id);
        *vp = JSVAL_VOID;
        return OBJ_GET_CLASS(obj)->getProperty(cx, obj, js_IdToValue(id), vp);
    }
    if (!OBJ_IS_NATIVE(obj2)) {
        OBJ_DROP_PROPERTY(cx, obj2, prop);
        return OBJ_GET_PROPERTY(cx, obj2, id, vp);
    }

    /* The stub getter does nothing: the slot is the value, and no hold is
     * needed since nothing can delete the property meanwhile. */
    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    if (start != obj)
        obj_fill_proto_search(cx, start, id, obj_plain_layout(obj), obj2, sprop);
    if (sprop->getter == JS_PropertyStub) {
        *vp = OBJ_GET_SLOT(obj2, sprop->slot);
        if (sprop->symbols)
            js_PropertyCacheFill(cx, obj2, (prword)sprop);
        return JS_TRUE;
    }

    /* The hold keeps the record alive should the getter delete it. */
    JSScope *scope = OBJ_SCOPE(obj2);
    js_HoldScopeProperty(cx, scope, sprop);
    *vp = OBJ_GET_SLOT(obj2, sprop->slot);
    JSBool ok = sprop->getter(cx, obj, sprop->id, vp);
    if (ok && sprop->symbols) {
        OBJ_SET_SLOT(obj2, sprop->slot, *vp);
        js_PropertyCacheFill(cx, obj2, (prword)sprop);
    }
    js_DropScopeProperty(cx, OBJ_SCOPE(obj2), sprop);
    return ok;
}

static JSBool js_read_only(JSContext *cx, jsid id)
{
    if (!JSVERSION_IS_STRICT_PROP(cx->version))
        return JS_TRUE;
    js_report_id_error(cx, "%s is read-only", id);
    return JS_FALSE;
}

/* The first property for id found in the scopes of obj's native
 * prototypes in *spropp, or null; false after a report (a prototype's
 * element run could not give the element its record). */
static JSBool js_find_proto_property(JSContext *cx, JSObject *obj, jsid id, PRHashNumber hash,
                                     JSScopeProperty **spropp)
{
    *spropp = NULL;
    for (JSObject *proto = OBJ_GET_PROTO(obj); proto && OBJ_IS_NATIVE(proto);
         proto = OBJ_GET_PROTO(proto)) {
        if (JSID_IS_INT(id) && !js_ScopeMayHoldElement(OBJ_SCOPE(proto)))
            continue;
        JSSymbol *sym = js_lookup_native(cx, proto, id, hash);
        if (!sym && js_RunElement(OBJ_SCOPE(proto), id)) {
            if (!js_SpreadElementRun(cx, OBJ_SCOPE(proto)))
                return JS_FALSE;
            sym = js_lookup_native(cx, proto, id, hash);
        }
        if (sym && sym_property(sym)) {
            *spropp = sym_property(sym);
            return JS_TRUE;
        }
    }
    return JS_TRUE;
}

/* Whether obj is a plain object that owns a scope which is empty or reads
 * a layout of plain objects: a set of a new name may move it to an heir. */
static inline JSBool obj_at_plain_layout(JSObject *obj)
{
    if (!OBJ_IS_NATIVE(obj))
        return JS_FALSE;
    JSScope *scope = OBJ_SCOPE(obj);
    JSBool at = scope->ops == &js_layout_scope_ops
                    ? ((JSScope *)scope->data)->links != NULL
                    : scope->ops == &js_list_scope_ops && !scope->data;
    return at && scope->object == obj && OBJ_GET_CLASS(obj) == &js_ObjectClass;
}

/* js_find_proto_property, for an object at a plain layout (whose like
 * will make the same search) through the prototype search of its
 * prototype (the search a read does, which finds what this one does on a
 * chain that resolves nothing), filled when it missed and found nothing. */
static JSBool obj_find_proto_property_cached(JSContext *cx, JSObject *obj, jsid id,
                                             PRHashNumber hash, JSScopeProperty **spropp)
{
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (!proto || !obj_at_plain_layout(obj))
        return js_find_proto_property(cx, obj, id, hash, spropp);
    if (JSProtoReadEntry *entry = obj_proto_search(&cx->runtime->propertyCache, proto, id)) {
        *spropp = entry->sprop;
        return JS_TRUE;
    }
    if (!js_find_proto_property(cx, obj, id, hash, spropp))
        return JS_FALSE;
    if (!*spropp)
        obj_fill_proto_search(cx, proto, id, NULL, NULL, NULL);
    return JS_TRUE;
}

/* Lets the old object value's assign method take the write; true when it
 * did (then *vp is its result). */
static JSBool js_call_assign(JSContext *cx, JSObject *target, jsval *vp)
{
    JSErrorReporter older = cx->errorReporter;
    cx->errorReporter = NULL;
    jsval fval, rval = JSVAL_VOID;
    JSBool ok = OBJ_GET_PROPERTY(cx, target, ATOM_ID(cx, assignAtom), &fval) &&
                js_is_function_value(fval) &&
                js_CallFunctionValue(cx, target, fval, 1, vp, &rval);
    cx->errorReporter = older;
    if (ok)
        *vp = rval;
    return ok;
}

/* A write of element id of obj, which owns scope, that its run takes: an
 * element the run holds, or a new one past its end that no prototype
 * shadows.  *donep is false, with nothing done, when the write is the
 * ordinary path's; *hookedp tells that the class's add hook already ran
 * for it. */
static JSBool js_set_run_element(JSContext *cx, JSObject *obj, JSScope *scope, jsid id,
                                 PRHashNumber hash, jsval *vp, JSBool *donep, JSBool *hookedp)
{
    *donep = *hookedp = JS_FALSE;
    jsval *element = js_RunElement(scope, id);
    if (element) {
        /* The old value's assign method may take the write, which marks
         * the element's record: the run gives it one. */
        if (!JSVAL_IS_PRIMITIVE(*element) && js_call_assign(cx, JSVAL_TO_OBJECT(*element), vp)) {
            if (!js_SpreadElementRun(cx, scope))
                return JS_FALSE;
            JSSymbol *sym = scope->ops->lookup(cx, scope, id, hash);
            sym_property(sym)->attrs |= JSPROP_ASSIGNHACK;
            *donep = JS_TRUE;
            return JS_TRUE;
        }
        element = js_RunElement(scope, id);
        if (element) {
            *element = *vp;
            cx->runtime->gcPoke = JS_TRUE;
            *donep = JS_TRUE;
            return JS_TRUE;
        }
    }
    if (!js_ElementRunTakes(cx, obj, scope, id))
        return JS_TRUE;
    JSScopeProperty *protoprop;
    if (!js_find_proto_property(cx, obj, id, hash, &protoprop))
        return JS_FALSE;
    if (protoprop)
        return JS_TRUE;
    if (!OBJ_GET_CLASS(obj)->addProperty(cx, obj, id, vp))
        return JS_FALSE;
    *hookedp = JS_TRUE;
    /* Unless the hook ran code that changed the scope. */
    if (!js_ElementRunTakes(cx, obj, scope, id))
        return JS_TRUE;
    if (!js_AppendRunElement(cx, scope, id, *vp))
        return JS_FALSE;
    cx->runtime->gcPoke = JS_TRUE;
    *donep = JS_TRUE;
    return JS_TRUE;
}

/* Whether the property a set makes for an id it finds on no prototype,
 * or on protoprop there, is plain: the stub accessors (as a plain object's
 * class gives), JSPROP_ENUMERATE, the id in value form. */
static JSBool obj_makes_plain_property(JSRuntime *rt, JSScopeProperty *protoprop)
{
    return !protoprop ||
           (protoprop->getter == JS_PropertyStub && protoprop->attrs == JSPROP_ENUMERATE &&
            js_UnwatchedSetter(rt, protoprop) == JS_PropertyStub);
}

/* Gives obj, which owns scope, a record of its own for the id a set makes,
 * after protoprop (found on a prototype) or the class's accessors; *spropp
 * is the record, its slot void, in the property cache when fill says so. */
static JSBool obj_add_set_property(JSContext *cx, JSObject *obj, JSScope *scope, jsid id,
                                   JSScopeProperty *protoprop, JSBool hooked, JSBool fill,
                                   jsval *vp, JSScopeProperty **spropp)
{
    JSClass *clasp = OBJ_GET_CLASS(obj);
    JSScopeProperty *sprop;
    if (protoprop) {
        /* A watch point serves the prototype alone: the copy takes the
         * setter the prototype's property had before it was watched. */
        JSPropertyOp setter = js_UnwatchedSetter(cx->runtime, protoprop);
        sprop = js_NewScopeProperty(cx, scope, id, protoprop->getter, setter, protoprop->attrs);
        if (!sprop)
            return JS_FALSE;
        sprop->id = protoprop->id;
    } else {
        sprop = js_NewScopeProperty(cx, scope, id, clasp->getProperty, clasp->setProperty,
                                    JSPROP_ENUMERATE);
        if (!sprop)
            return JS_FALSE;
    }
    if (!hooked && !clasp->addProperty(cx, obj, sprop->id, vp)) {
        js_DestroyScopeProperty(cx, scope, sprop);
        return JS_FALSE;
    }
    OBJ_SET_SLOT(obj, sprop->slot, JSVAL_VOID);
    if (!scope->ops->add(cx, scope, id, sprop)) {
        js_DestroyScopeProperty(cx, scope, sprop);
        return JS_FALSE;
    }
    if (fill)
        js_PropertyCacheFill(cx, obj, (prword)sprop);
    *spropp = sprop;
    return JS_TRUE;
}

/* What the remembered search of obj's prototype chain for id found, in
 * *protopropp (null for nothing, or for no prototype); false when no such
 * search is remembered. */
static JSBool obj_remembered_proto_property(JSPropertyCache *cache, JSObject *obj, jsid id,
                                            JSScopeProperty **protopropp)
{
    *protopropp = NULL;
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (!proto)
        return JS_TRUE;
    JSProtoReadEntry *entry = obj_proto_search(cache, proto, id);
    if (!entry)
        return JS_FALSE;
    *protopropp = entry->sprop;
    return JS_TRUE;
}

/* The set of a new name id, spelling no index, that obj at a plain layout
 * lacks, done as js_SetProperty does it when the prototype search of obj's
 * prototype is remembered and found nothing or a plain property that is
 * not read-only: obj moves to the heir layout for id (with no setter to
 * run and no old value to ask).  *donep false, with nothing done, when
 * that is not so. */
static JSBool obj_set_heir_property(JSContext *cx, JSObject *obj, jsid id, jsval *vp,
                                    JSBool *donep)
{
    *donep = JS_FALSE;
    if (!JSID_IS_ATOM(id) || !(JSID_TO_ATOM(id)->flags & ATOM_NOINDEX) ||
        !obj_at_plain_layout(obj))
        return JS_TRUE;
    JSScopeProperty *sprop;
    JSBool lacks;
    obj_own_list_property(obj, id, &sprop, &lacks);
    if (!lacks)
        return JS_TRUE;
    JSScopeProperty *protoprop;
    if (!obj_remembered_proto_property(&cx->runtime->propertyCache, obj, id, &protoprop))
        return JS_TRUE;
    if (protoprop && ((protoprop->attrs & JSPROP_READONLY) ||
                      !obj_makes_plain_property(cx->runtime, protoprop)))
        return JS_TRUE;
    if (!js_AddHeirLayoutProperty(cx, obj, OBJ_SCOPE(obj), id, &sprop))
        return JS_FALSE;
    if (!sprop)
        return JS_TRUE;
    js_PropertyCacheFill(cx, obj, (prword)sprop);
    cx->runtime->gcPoke = JS_TRUE;
    OBJ_SET_SLOT(obj, sprop->slot, *vp);
    *donep = JS_TRUE;
    return JS_TRUE;
}

void js_FillAddMemo(JSContext *cx, const jsbytecode *pc, JSObject *obj, JSScope *before, jsid id)
{
    JSScope *scope = OBJ_SCOPE(obj);
    if (scope->ops != &js_layout_scope_ops || scope->object != obj)
        return;
    JSRuntime *rt = cx->runtime;
    JSScope *heir = (JSScope *)scope->data;
    JSLayoutLinks *links = heir->links;
    if (!links || links->id != id || links->parent != (before ? before : rt->plainLayout))
        return;
    JSPropertyCache *cache = &rt->propertyCache;
    JSScopeProperty *protoprop;
    if (!obj_remembered_proto_property(cache, obj, id, &protoprop) ||
        (protoprop && !js_PlainInheritedProperty(protoprop)))
        return;
    JSObject *proto = OBJ_GET_PROTO(obj);
    JSSymbol *sym = heir->ops->lookup(cx, heir, id, js_HashId(id));
    JSScopeProperty *sprop = sym ? sym_property(sym) : NULL;
    if (!sprop || sprop->slot + 1 != scope->map.freeslot)
        return;
    JSAddMemo *memo = &cache->addMemos[ADD_MEMO_HASH(pc)];
    memo->pc = pc;
    memo->id = id;
    memo->before = before;
    memo->heir = heir;
    memo->sprop = sprop;
    memo->proto = proto;
    memo->protoprop = protoprop;
    memo->slot = sprop->slot;
    memo->epoch = cache->epoch;
    memo->generation = cache->generations[PROPERTY_CACHE_BUCKET(id)];
}

JSBool js_SetProperty(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    JSBool added;
    if (!obj_set_heir_property(cx, obj, id, vp, &added))
        return JS_FALSE;
    if (added)
        return JS_TRUE;
    JSRuntime *rt = cx->runtime;
    JSScopeProperty *sprop;
    JSScope *scope = js_GetMutableScope(cx, obj, id, NULL, NULL, 0, &sprop);
    if (!scope)
        return JS_FALSE;

    id = obj_string_index(id);
    PRHashNumber hash = js_HashId(id);
    JSBool hooked = JS_FALSE;
    if (JSID_IS_INT(id)) {
        JSBool done;
        if (!js_set_run_element(cx, obj, scope, id, hash, vp, &done, &hooked))
            return JS_FALSE;
        if (done)
            return JS_TRUE;
    }
    JSSymbol *sym = scope->ops->lookup(cx, scope, id, hash);
    sprop = sym ? sym_property(sym) : NULL;

    if (sym && !sprop) {
        /* The placeholder of a deleted watched property: the watch point's
         * record comes back with its slot. */
        sprop = js_FindWatchPoint(rt, obj, id);
        if (sprop) {
            JSObjectMap *map = obj->map;
            uint32 slot = sprop->slot;
            if (slot >= map->nslots && !js_resize_slots(cx, obj, slot + slot / 2 + 1))
                return JS_FALSE;
            /* Never move the next free slot back over slots in use. */
            if (map->freeslot < slot + 1)
                map->freeslot = slot + 1;
            if (!scope->ops->add(cx, scope, id, sprop))
                return JS_FALSE;
            /* Deleted means undefined: the handler must not see the value
             * the property had before it was deleted. */
            OBJ_SET_SLOT(obj, slot, JSVAL_VOID);
        }
    }

    if (!sprop) {
        JSScopeProperty *protoprop;
        if (!obj_find_proto_property_cached(cx, obj, id, hash, &protoprop))
            return JS_FALSE;
        if (protoprop && (protoprop->attrs & JSPROP_READONLY))
            return js_read_only(cx, id);
        if (!sym && obj_at_plain_layout(obj) && obj_makes_plain_property(rt, protoprop) &&
            !js_AddHeirLayoutProperty(cx, obj, scope, id, &sprop))
            return JS_FALSE;
        if (sprop)
            js_PropertyCacheFill(cx, obj, (prword)sprop);
        else if (!obj_add_set_property(cx, obj, scope, id, protoprop, hooked, !sym, vp, &sprop))
            return JS_FALSE;
    }

    jsval pval = OBJ_GET_SLOT(obj, sprop->slot);
    if (!JSVAL_IS_PRIMITIVE(pval) && js_call_assign(cx, JSVAL_TO_OBJECT(pval), vp)) {
        sprop = js_UnshareScopeProperty(cx, OBJ_SCOPE(obj), sprop);
        if (!sprop)
            return JS_FALSE;
        sprop->attrs |= JSPROP_ASSIGNHACK;
        return JS_TRUE;
    }
    if (sprop->attrs & JSPROP_READONLY)
        return js_read_only(cx, id);

    js_HoldScopeProperty(cx, scope, sprop);
    JSBool ok = sprop->setter(cx, obj, sprop->id, vp);
    if (ok) {
        rt->gcPoke = JS_TRUE;
        if (sprop->symbols)
            OBJ_SET_SLOT(obj, sprop->slot, *vp);
    }
    js_DropScopeProperty(cx, OBJ_SCOPE(obj), sprop);
    return ok;
}

/* Attributes. */

static JSBool js_attributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                            uintn *attrsp, JSBool set)
{
    JSBool lookedUp = !prop;
    if (lookedUp) {
        if (!js_LookupProperty(cx, obj, id, &obj, &prop))
            return JS_FALSE;
        if (!prop)
            return JS_TRUE;
        if (!OBJ_IS_NATIVE(obj)) {
            JSBool ok = set ? OBJ_SET_ATTRIBUTES(cx, obj, id, prop, attrsp)
                            : OBJ_GET_ATTRIBUTES(cx, obj, id, prop, attrsp);
            OBJ_DROP_PROPERTY(cx, obj, prop);
            return ok;
        }
    }
    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    if (set && !(sprop = js_UnshareScopeProperty(cx, OBJ_SCOPE(obj), sprop)))
        return JS_FALSE;
    if (set) {
        js_ScopePropertyChanging(sprop);
        sprop->attrs = (uint8)*attrsp;
    } else {
        *attrsp = sprop->attrs;
    }
    if (lookedUp)
        OBJ_DROP_PROPERTY(cx, obj, prop);
    return JS_TRUE;
}

JSBool js_GetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                        uintn *attrsp)
{
    return js_attributes(cx, obj, id, prop, attrsp, JS_FALSE);
}

JSBool js_SetAttributes(JSContext *cx, JSObject *obj, jsid id, JSProperty *prop,
                        uintn *attrsp)
{
    return js_attributes(cx, obj, id, prop, attrsp, JS_TRUE);
}

/* Delete. */

JSBool js_DeleteProperty(JSContext *cx, JSObject *obj, jsid id, jsval *rval)
{
    *rval = JSVERSION_IS_STRICT_PROP(cx->version) ? JSVAL_VOID : JSVAL_TRUE;
    id = obj_string_index(id);
    JSScope *own = OBJ_SCOPE(obj);
    if (MAP_IS_SCOPE(obj->map) && own->object == obj && js_RunElement(own, id)) {
        if (!OBJ_GET_CLASS(obj)->delProperty(cx, obj, id, rval))
            return JS_FALSE;
        cx->runtime->gcPoke = JS_TRUE;
        if (js_RunElement(own, id))
            js_RemoveRunElement(own, (uint32)JSVAL_TO_INT(id));
        return JS_TRUE;
    }

    JSObject *proto;
    JSProperty *prop;
    if (!js_LookupProperty(cx, obj, id, &proto, &prop))
        return JS_FALSE;
    JSClass *clasp = OBJ_GET_CLASS(obj);
    if (!prop || proto != obj) {
        if (prop)
            OBJ_DROP_PROPERTY(cx, proto, prop);
        return clasp->delProperty(cx, obj, js_IdToValue(id), rval);
    }

    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    if (sprop->attrs & JSPROP_PERMANENT) {
        OBJ_DROP_PROPERTY(cx, obj, prop);
        if (!JSVERSION_IS_STRICT_PROP(cx->version)) {
            *rval = JSVAL_FALSE;
            return JS_TRUE;
        }
        js_report_id_error(cx, "%s is permanent", id);
        return JS_FALSE;
    }
    if (!clasp->delProperty(cx, obj, sprop->id, rval)) {
        OBJ_DROP_PROPERTY(cx, obj, prop);
        return JS_FALSE;
    }

    cx->runtime->gcPoke = JS_TRUE;
    JSScope *scope = OBJ_SCOPE(obj);
    if (sprop->nrefs != 1)
        js_PropertyCacheFill(cx, obj, PROPERTY_CACHE_NEGATIVE(id));

    JSSymbol *watched = NULL;
    if (sprop->setter == js_WatchPointSetter) {
        for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
            if (sym_id(sym) == id) {
                watched = sym;
                break;
            }
        }
    }
    if (watched)
        js_ClearSymbolProperty(cx, watched);
    else
        scope->ops->remove(cx, scope, id);
    return JS_TRUE;
}

/* Default value. */

/* The object's conversion has just failed, so the message never converts
 * it again to name it: the class name stands in when the expression can't
 * be named.  (Converting it again re-enters the failing methods at every
 * level of a recursion through them, which doubles the work per level.) */
static JS_COLD JSBool js_report_cant_convert(JSContext *cx, JSObject *obj, JSType hint)
{
    /* The conversion method stopped at a recursion limit: that is why. */
    if (cx->overRecursed) {
        js_ReportOverRecursed(cx);
        return JS_FALSE;
    }
    JSString *fallback = JS_NewStringCopyZ(cx, OBJ_GET_CLASS(obj)->name);
    if (!fallback)
        return JS_FALSE;
    JSString *text = js_DecompileValueGenerator(cx, OBJECT_TO_JSVAL(obj), fallback);
    if (text) {
        const char *type = hint == JSTYPE_VOID ? "primitive type" : js_type_str[hint];
        JS_ReportError(cx, "can't convert %s to %s", JS_GetStringBytes(text), type);
    }
    return JS_FALSE;
}

JSBool js_DefaultValue(JSContext *cx, JSObject *obj, JSType hint, jsval *vp)
{
    JSClass *clasp = OBJ_GET_CLASS(obj);
    jsval v = OBJECT_TO_JSVAL(obj);

    if (hint == JSTYPE_STRING) {
        js_CallMethodQuietly(cx, obj, cx->runtime->atomState.toStringAtom, 0, NULL, &v);
        if (!JSVAL_IS_PRIMITIVE(v)) {
            if (!clasp->convert(cx, obj, hint, &v))
                return JS_FALSE;
            if (!JSVAL_IS_PRIMITIVE(v) && cx->version == JSVERSION_1_2) {
                char buf[80];
                PR_snprintf(buf, sizeof buf, "[object %s]", clasp->name);
                JSString *str = JS_NewStringCopyZ(cx, buf);
                if (!str)
                    return JS_FALSE;
                *vp = STRING_TO_JSVAL(str);
                return JS_TRUE;
            }
        }
    } else {
        if (!clasp->convert(cx, obj, hint, &v))
            return JS_FALSE;
        if (!JSVAL_IS_PRIMITIVE(v)) {
            JSType type = JS_TypeOfValue(cx, v);
            if (type == hint || (hint == JSTYPE_BOOLEAN && cx->version == JSVERSION_1_2)) {
                *vp = v;
                return JS_TRUE;
            }
            js_CallMethodQuietly(cx, obj, cx->runtime->atomState.toStringAtom, 0, NULL, &v);
        }
    }
    if (!JSVAL_IS_PRIMITIVE(v)) {
        *vp = OBJECT_TO_JSVAL(obj);
        return js_report_cant_convert(cx, obj, hint);
    }
    *vp = v;
    return JS_TRUE;
}

/* Enumeration. */

static JSIdArray *js_new_id_array(JSContext *cx, uint32 length)
{
    JSIdArray *ida = (JSIdArray *)js_malloc(cx, ((size_t)length + 1) * sizeof(jsid));
    if (ida)
        ida->length = (jsint)length;
    return ida;
}

JSBool js_Enumerate(JSContext *cx, JSObject *obj, JSIterateOp op, jsval *statep, jsid *idp)
{
    JSClass *clasp = OBJ_GET_CLASS(obj);
    if (clasp->flags & JSCLASS_NEW_ENUMERATE)
        return ((JSNewEnumerateOp)(void (*)(void))clasp->enumerate)(cx, obj, op, statep, idp);

    JSNativeIteratorState *state;
    switch (op) {
    case JSENUMERATE_INIT: {
        if (!clasp->enumerate(cx, obj)) {
            *statep = JSVAL_NULL;
            return JS_FALSE;
        }
        JSScope *scope = OBJ_SCOPE(obj);
        JSBool own = scope->object == obj;
        JSElementRun *run = own ? scope->run : NULL;
        uint32 length = run ? run->count : 0;
        if (own) {
            for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
                if ((sprop->attrs & JSPROP_ENUMERATE) && sprop->symbols)
                    length++;
            }
        }
        JSIdArray *ida = js_new_id_array(cx, length);
        if (!ida) {
            *statep = JSVAL_NULL;
            return JS_FALSE;
        }
        uint32 i = 0;
        /* The run's elements come right after the length, which no one
         * enumerates. */
        for (uint32 k = 0; run && k < run->length; k++) {
            if (run->elements[k] != JSVAL_HOLE)
                ida->vector[i++] = INT_TO_JSVAL((jsint)k);
        }
        if (own) {
            for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
                if ((sprop->attrs & JSPROP_ENUMERATE) && sprop->symbols)
                    ida->vector[i++] = sym_id(sprop->symbols);
            }
        }
        state = (JSNativeIteratorState *)JS_malloc(cx, sizeof *state);
        if (!state) {
            JS_free(cx, ida);
            *statep = JSVAL_NULL;
            return JS_FALSE;
        }
        state->cursor = 0;
        state->ida = ida;
        *statep = PRIVATE_TO_JSVAL(state);
        if (idp)
            *idp = INT_TO_JSVAL(length);
        return JS_TRUE;
    }
    case JSENUMERATE_NEXT:
        state = (JSNativeIteratorState *)JSVAL_TO_PRIVATE(*statep);
        if (state->cursor < (uint32)state->ida->length) {
            *idp = state->ida->vector[state->cursor++];
            return JS_TRUE;
        }
        [[fallthrough]];
    case JSENUMERATE_DESTROY:
        state = (JSNativeIteratorState *)JSVAL_TO_PRIVATE(*statep);
        JS_free(cx, state->ida);
        JS_free(cx, state);
        *statep = JSVAL_NULL;
        return JS_TRUE;
    default:
        return JS_FALSE;
    }
}

/* Access checks, calls. */

JSBool js_CheckAccess(JSContext *cx, JSObject *obj, jsid id, JSAccessMode mode, jsval *vp,
                      uintn *attrsp)
{
    JSObject *pobj;
    JSProperty *prop;
    if (!js_LookupProperty(cx, obj, id, &pobj, &prop))
        return JS_FALSE;
    if (!prop) {
        *vp = JSVAL_VOID;
        *attrsp = 0;
        return JS_TRUE;
    }
    if (!OBJ_IS_NATIVE(pobj)) {
        OBJ_DROP_PROPERTY(cx, pobj, prop);
        return OBJ_CHECK_ACCESS(cx, pobj, id, mode, vp, attrsp);
    }
    JSScopeProperty *sprop = (JSScopeProperty *)prop;
    *vp = OBJ_GET_SLOT(pobj, sprop->slot);
    *attrsp = sprop->attrs;
    JSClass *clasp = OBJ_GET_CLASS(obj);
    JSBool ok = clasp->checkAccess ? clasp->checkAccess(cx, obj, sprop->id, mode, vp) : JS_TRUE;
    OBJ_DROP_PROPERTY(cx, pobj, prop);
    return ok;
}

static JSBool js_call_hook(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval,
                           JSBool constructing)
{
    JSClass *clasp = OBJ_GET_CLASS(JSVAL_TO_OBJECT(argv[-2]));
    JSNative native = constructing ? clasp->construct : clasp->call;
    if (!native) {
        js_ReportNotAFunction(cx, &argv[-2], constructing);
        return JS_FALSE;
    }
    return native(cx, obj, argc, argv, rval);
}

JSBool js_Call(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return js_call_hook(cx, obj, argc, argv, rval, JS_FALSE);
}

JSBool js_Construct(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return js_call_hook(cx, obj, argc, argv, rval, JS_TRUE);
}

JSBool js_HasInstance(JSContext *cx, JSObject *obj, jsval v, JSBool *bp)
{
    JSClass *clasp = OBJ_GET_CLASS(obj);
    if (clasp->hasInstance)
        return clasp->hasInstance(cx, obj, v, bp);
    *bp = JS_FALSE;
    return JS_TRUE;
}

/* Scope-chain searches.  The object a search answers is handed to the
 * caller (as `this` of a call, for instance): a Call object among them is
 * exposed. */

static inline void find_expose_call_object(JSContext *cx, JSObject *obj)
{
    /* A Call object whose frame returned has nothing to expose. */
    if (OBJ_GET_CLASS(obj) != &js_CallClass)
        return;
    if (!js_CallObjectReleased(obj))
        js_ExposeCallObject(cx, obj);
}

/* The prototype of a Call object that holds no property of its own yet (it
 * shares the prototype's table) when that prototype is a frameless Call
 * object, whose resolve hook does nothing: what such a Call object lacks,
 * its prototype lacks, and the other way round but for what the object's
 * own resolve hook (its frame's parameters and variables) supplies. */
static JSObject *find_fresh_call_proto(JSContext *cx, JSObject *obj)
{
    if (OBJ_GET_CLASS(obj) != &js_CallClass)
        return NULL;
    JSObject *proto = OBJ_GET_PROTO(obj);
    if (!proto || proto->map != obj->map || OBJ_GET_CLASS(proto) != &js_CallClass ||
        JS_GetPrivate(cx, proto))
        return NULL;
    return proto;
}

/* Whether obj surely lacks id: a fresh Call object whose prototype the
 * cache knows to lack it, once its resolve hook has added nothing.  Calls
 * from the closures' scope chains are mostly of this kind, each on a new
 * Call object the cache has never seen. */
static JSBool find_call_object_lacks(JSContext *cx, JSObject *obj, JSObject *proto, jsid id,
                                     JSBool *lacksp)
{
    *lacksp = JS_FALSE;
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, proto, id);
    if (!entry || !(entry & 1))
        return JS_TRUE;
    JSObject *holder = NULL;
    JSNewResolveOp resolve = (JSNewResolveOp)(void (*)(void))OBJ_GET_CLASS(obj)->resolve;
    if (!resolve(cx, obj, js_IdToValue(id), js_resolve_flags(cx), &holder))
        return JS_FALSE;
    *lacksp = holder == NULL;
    return JS_TRUE;
}

/* Whether the Call object a frame left unmade would lack id, as a lookup on
 * it would find: its prototype's own properties (the new object shares the
 * prototype's table when their operations agree), then its resolve hook,
 * then the prototype's prototypes (else, unshared, the whole prototype).
 * A negative cache entry on the prototype stands for the prototype's part
 * once it was filled from such a search. */
static JSBool find_unmade_call_object_lacks(JSContext *cx, JSStackFrame *fp, jsid id,
                                            JSBool *lacksp)
{
    *lacksp = JS_FALSE;
    JSObject *proto = fp->callProto;
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, proto, id);
    if (entry && !(entry & 1))
        return JS_TRUE;
    JSBool shared = proto->map->ops == &js_ObjectOps;
    JSObject *rest = proto;
    JSSymbol *sym = NULL;
    if (!entry && shared) {
        sym = js_lookup_native(cx, proto, id, js_HashId(id));
        if (sym && sym_property(sym))
            return JS_TRUE;
        rest = OBJ_GET_PROTO(proto);
    }
    JSBool resolves = JS_FALSE;
    if (!sym && !js_CallNameKnownUnresolved(cx->runtime, fp, id) &&
        !js_CallObjectWouldResolve(cx, fp, id, &resolves))
        return JS_FALSE;
    if (resolves)
        return JS_TRUE;
    if (!entry && rest) {
        JSObject *pobj;
        JSProperty *prop;
        if (!OBJ_LOOKUP_PROPERTY(cx, rest, id, &pobj, &prop))
            return JS_FALSE;
        if (prop) {
            OBJ_DROP_PROPERTY(cx, pobj, prop);
            return JS_TRUE;
        }
    }
    if (!entry && shared)
        js_PropertyCacheFill(cx, proto, PROPERTY_CACHE_NEGATIVE(id));
    *lacksp = JS_TRUE;
    return JS_TRUE;
}

JSBool js_FindProperty(JSContext *cx, jsid id, JSObject **objp, JSObject **pobjp,
                       JSProperty **propp)
{
    id = obj_string_index(id);
    JSObject *lastobj = NULL;
    JSStackFrame *fp = cx->fp;
    JSObject *chain = fp ? fp->scopeChain : NULL;
    if (fp && (fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED))) {
        JSBool lacks = JS_FALSE;
        if ((fp->callObjectState & FRAME_CALL_UNMADE) &&
            !find_unmade_call_object_lacks(cx, fp, id, &lacks))
            return JS_FALSE;
        if (!lacks && !(chain = js_FrameScopeChain(cx, fp)))
            return JS_FALSE;
    }
    for (JSObject *obj = chain; obj; obj = OBJ_GET_PARENT(obj)) {
        prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, obj, id);
        if (entry && !(entry & 1)) {
            find_expose_call_object(cx, obj);
            *objp = *pobjp = obj;
            *propp = (JSProperty *)entry;
            return JS_TRUE;
        }
        lastobj = obj;
        if (entry)
            continue;  /* the id is known to be absent on obj */
        JSObject *callProto = find_fresh_call_proto(cx, obj);
        if (callProto) {
            JSBool lacks;
            if (!find_call_object_lacks(cx, obj, callProto, id, &lacks))
                return JS_FALSE;
            if (lacks)
                continue;
        }
        JSObject *pobj;
        JSProperty *prop;
        if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
            return JS_FALSE;
        if (prop) {
            if (OBJ_IS_NATIVE(pobj))
                js_PropertyCacheFill(cx, pobj, (prword)prop);
            find_expose_call_object(cx, obj);
            *objp = obj;
            *pobjp = pobj;
            *propp = prop;
            return JS_TRUE;
        }
        js_PropertyCacheFill(cx, obj, PROPERTY_CACHE_NEGATIVE(id));
        if (callProto && obj->map == callProto->map)
            js_PropertyCacheFill(cx, callProto, PROPERTY_CACHE_NEGATIVE(id));
    }
    if (lastobj)
        find_expose_call_object(cx, lastobj);
    *objp = lastobj;
    *pobjp = NULL;
    *propp = NULL;
    return JS_TRUE;
}

JSBool js_FindVariable(JSContext *cx, jsid id, JSObject **objp, JSObject **pobjp,
                       JSProperty **propp)
{
    if (!js_FindProperty(cx, id, objp, pobjp, propp))
        return JS_FALSE;
    if (*propp || !*objp)
        return JS_TRUE;
    JSObject *obj = *objp;
    if (!OBJ_DEFINE_PROPERTY(cx, obj, id, JSVAL_VOID, NULL, NULL, JSPROP_ENUMERATE, propp))
        return JS_FALSE;
    *pobjp = obj;
    return JS_TRUE;
}

JSObject *js_FindVariableScope(JSContext *cx, JSFunction **funp)
{
    JSObject *obj = NULL;
    if (cx->fp && !(obj = js_FrameScopeChain(cx, cx->fp)) && cx->fp->scopeChain)
        return NULL;
    js_ExposeCallObjects(cx, obj);
    JSObject *withobj = NULL;
    while (obj && OBJ_GET_CLASS(obj) == &js_WithClass) {
        withobj = obj;
        obj = OBJ_GET_PARENT(obj);
    }
    *funp = NULL;
    if (obj && js_is_function_value(OBJECT_TO_JSVAL(obj))) {
        /* The function is answered while its body compiles, too (it has
         * no script then): declarations go to its local variables. */
        JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, obj);
        *funp = fun;
        if (fun && fun->script) {
            for (JSStackFrame *fp = cx->fp; fp; fp = fp->down) {
                if (fp->fun == fun)
                    return js_FrameCallObject(cx, fp, OBJ_GET_PARENT(obj), withobj);
            }
        }
    }
    return obj;
}

/* Conversions. */

JSBool js_ValueToObject(JSContext *cx, jsval v, JSObject **objp)
{
    JSObject *obj;
    if (JSVAL_IS_NULL(v) || JSVAL_IS_VOID(v)) {
        obj = NULL;
    } else if (JSVAL_IS_OBJECT(v)) {
        obj = JSVAL_TO_OBJECT(v);
        if (!OBJ_DEFAULT_VALUE(cx, obj, JSTYPE_OBJECT, &v))
            return JS_FALSE;
        if (JSVAL_IS_OBJECT(v))
            obj = JSVAL_TO_OBJECT(v);
    } else {
        if (JSVAL_IS_STRING(v))
            obj = js_StringToObject(cx, JSVAL_TO_STRING(v));
        else if (JSVAL_IS_INT(v))
            obj = js_NumberToObject(cx, (jsdouble)JSVAL_TO_INT(v));
        else if (JSVAL_IS_DOUBLE(v))
            obj = js_NumberToObject(cx, *JSVAL_TO_DOUBLE(v));
        else
            obj = js_BooleanToObject(cx, JSVAL_TO_BOOLEAN(v));
        if (!obj)
            return JS_FALSE;
    }
    *objp = obj;
    return JS_TRUE;
}

JSObject *js_ValueToNonNullObject(JSContext *cx, jsval v)
{
    JSObject *obj;
    if (!js_ValueToObject(cx, v, &obj))
        return NULL;
    if (!obj)
        js_ReportValueError(cx, "%s has no properties", v);
    return obj;
}

/* The value a get of id on obj gives without the search, where obj holds
 * no table of its own (a String object made for a method call, say): the
 * object owning the table obj shares holds id with the stub getter, and the
 * cache knows it; false when a get must find it. */
static JSBool obj_shared_table_value(JSContext *cx, JSObject *obj, jsid id, jsval *vp)
{
    if (!OBJ_IS_NATIVE(obj))
        return JS_FALSE;
    JSObject *holder = OBJ_SCOPE(obj)->object;
    if (holder == obj || !holder)
        return JS_FALSE;
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, holder, id);
    if (!entry || (entry & 1) || ((JSScopeProperty *)entry)->getter != JS_PropertyStub)
        return JS_FALSE;
    *vp = OBJ_GET_SLOT(holder, ((JSScopeProperty *)entry)->slot);
    return JS_TRUE;
}

void js_CallMethodQuietly(JSContext *cx, JSObject *obj, JSAtom *atom, uintn argc, jsval *argv,
                          jsval *rval)
{
    JSErrorReporter older = cx->errorReporter;
    cx->errorReporter = NULL;
    cx->overRecursed = JS_FALSE;
    JSBool ok = JS_TRUE;
    jsval fval;
    jsid id = ATOM_TO_JSID(atom);
    if ((obj_shared_table_value(cx, obj, id, &fval) || OBJ_GET_PROPERTY(cx, obj, id, &fval)) &&
        !JSVAL_IS_PRIMITIVE(fval) &&
        !js_StringToStringOf(obj, fval, rval)) {
        ok = js_CallFunctionValue(cx, obj, fval, argc, argv, rval);
    }
    /* Only a failed call tells its caller that a limit stopped it. */
    cx->overRecursed = !ok && cx->overRecursed;
    cx->errorReporter = older;
}

void js_CallValueOfQuietly(JSContext *cx, JSObject *obj, JSType type, jsval *rval)
{
    jsval argv[1];
    argv[0] = ATOM_KEY(cx->runtime->atomState.typeAtoms[type]);
    /* A conversion may ask valueOf between its toString and its report:
     * the over-recursed mark stays toString's. */
    JSBool overRecursed = cx->overRecursed;
    js_CallMethodQuietly(cx, obj, cx->runtime->atomState.valueOfAtom, 1, argv, rval);
    cx->overRecursed = overRecursed;
}
