/*
 * jsscope.h: scopes, the property tables of native objects.
 *
 * A scope is a native object's map.  Symbols map ids to reference-counted
 * property records, so several ids may name one property (aliases); the
 * record holds getter, setter, slot and attributes.  A scope starts as a
 * list of symbols and turns into a hash table on the first add that passes
 * five symbols; it goes back to a list only when cleared.  Properties stay
 * in creation order on the scope's property list.  A property lives while
 * a symbol, a watch point or a caller holds it; its slot is released when
 * the last hold goes.  A third form reads the records of a layout that
 * objects made alike share, until the object's first change of them.  An
 * Array's scope may keep its elements in a vector instead (an element
 * run, below), as if they were properties made right after its length.
 */
#ifndef ECMAVM16_JSSCOPE_H
#define ECMAVM16_JSSCOPE_H

#include <basert16/prhash.h>
#include "jsobj.h"
#include "jscntxt.h"
#include "jspcache.h"
#include "jsstdinit.h"

struct JSScopeOps {
    JSSymbol *(*lookup)(JSContext *cx, JSScope *scope, jsid id, PRHashNumber hash);
    JSSymbol *(*add)(JSContext *cx, JSScope *scope, jsid id, JSScopeProperty *sprop);
    JSBool (*remove)(JSContext *cx, JSScope *scope, jsid id);
    void (*clear)(JSContext *cx, JSScope *scope);
};

struct JSScope {
    JSObjectMap map;              /* the common map header */
    JSObject *object;             /* owner: whose slots hold the values; cleared
                                     when it is finalized while others share */
    JSScopeProperty *props;       /* first property, in creation order */
    JSScopeProperty **proptail;   /* the last property's next field (null in
                                     layout form: the list is the layout's) */
    JSScopeOps *ops;              /* list form or hash form */
    void *data;                   /* list: first JSSymbol; hash: the JSHashTable;
                                     layout form: the layout (a JSScope) */
    uint32 heirSlots;             /* the slots an object made with the owner as
                                     prototype last grew to (at most
                                     SCOPE_HEIR_SLOTS_MAX): the next one made is
                                     given them, in a scope of its own, at once */
    JSElementRun *run;            /* the owner's element run, or null */
    JSBool indexed;               /* a symbol of an integer id was ever added:
                                     a scope without one (or a run) holds no
                                     element, so an element set need not look
                                     for one among the prototypes */
    JSLayoutLinks *links;         /* a layout of plain objects: its place among
                                     the others (below); else null */
    JSBool heirless;              /* made with its owner, and no object has had
                                     the owner as prototype since (an object made
                                     on it, a prototype set to it): what the owner
                                     gains can make no negative cache entry stale
                                     but its own, since no other object's search
                                     meets it (a name memo made past it as a
                                     scope chain's head clears the mark too) */
};

#define SCOPE_HEIR_SLOTS_MAX 12

/*
 * Layouts of plain objects: the layouts that objects of js_ObjectClass read
 * while every property they have was gained by a set, one at a time, with
 * the stub accessors and JSPROP_ENUMERATE, as a constructor's this.x = v
 * gives them.  The root has no property; each other layout is its parent
 * and one property more (id, in the next slot), so objects that gain the
 * same names in the same order read the same layout at each step and make
 * no property record of their own (js_AddHeirLayoutProperty).  A layout
 * holds its parent; the parent marks at most LAYOUT_HEIRS heirs, without
 * holding them, and each heir clears its mark as it goes, so a layout lives
 * while an object reads it or one of its heirs.
 */
#define LAYOUT_HEIRS 4
#define LAYOUT_PROPERTIES_MAX 8
struct JSLayoutLinks {
    JSScope *parent;              /* held; null for the root */
    jsid id;                      /* the property the parent lacks */
    JSScope *heirs[LAYOUT_HEIRS]; /* not held: null, or a layout whose parent
                                     this one is */
};

/*
 * An element run: the elements of an Array kept in one vector of its own
 * scope rather than as properties, elements[i] the value of element i or
 * JSVAL_HOLE where the array has none, so that an element costs a word and
 * is read and written by index.  Each element of the run stands for an
 * enumerable own property with the stub getter and setter, made (in
 * creation order) right after the scope's first property, the array's
 * length, and before every other one: a run grows only past its end, only
 * while the scope holds nothing but the length, and only while the new
 * element leaves no more holes behind than the run holds elements plus
 * ELEMENT_RUN_GAP, so that order stays true and the vector dense.  What the
 * run cannot stand for (an element put in a hole or defined again, a
 * getter, attributes, a watch point, a lookup that wants the element's
 * property record) first spreads the run into ordinary properties in its
 * place (js_SpreadElementRun).
 */
struct JSElementRun {
    uint32 length;      /* indexes covered: the last element's + 1 */
    uint32 capacity;    /* entries allocated */
    uint32 count;       /* elements held, holes not counted */
    jsval elements[1];  /* capacity entries */
};

#define ELEMENT_RUN_GAP 8
/* The mark of an index the run holds no element for: a pseudo-boolean, so
 * the collector passes it by and no operation ever hands it on. */
#define JSVAL_HOLE BOOLEAN_TO_JSVAL(2)

/* The slot of element id in the run of scope, or null when the run holds
 * none (a negative id is past every run). */
static inline __attribute__((always_inline)) jsval *js_RunElement(JSScope *scope, jsid id)
{
    JSElementRun *run = scope->run;
    if (!run || !JSID_IS_INT(id))
        return NULL;
    uint32 index = (uint32)JSVAL_TO_INT(id);
    if (index >= run->length || run->elements[index] == JSVAL_HOLE)
        return NULL;
    return &run->elements[index];
}

/* js_ElementRunTakes (below) says whether a new element may join a run. */
/* Puts element id, which js_ElementRunTakes took, in the run; false after
 * reporting out of memory, the run unchanged. */
JS_FRIEND_API(JSBool) js_AppendRunElement(JSContext *cx, JSScope *scope, jsid id, jsval v);
/* Makes vector's length values the elements of obj, which owns scope, in
 * its run, as defining the length again and then each element in order
 * would leave them, when the scope holds its length alone; *donep false,
 * with nothing done, otherwise.  False after reporting out of memory. */
JS_FRIEND_API(JSBool) js_FillElementRun(JSContext *cx, JSObject *obj, JSScope *scope,
                                        const jsval *vector, uint32 length, JSBool *donep);
/* Makes element index of the run a hole; the run ends at its last element. */
JS_FRIEND_API(void) js_RemoveRunElement(JSScope *scope, uint32 index);
/* Drops the elements at length and past it. */
JS_FRIEND_API(void) js_TruncateElementRun(JSScope *scope, uint32 length);
/* Turns the run's elements into ordinary properties right after the first
 * one, in index order, and frees the run; false after reporting out of
 * memory, with the elements not yet turned still in the run. */
JS_FRIEND_API(JSBool) js_SpreadElementRun(JSContext *cx, JSScope *scope);
/* Frees the run without turning it (its scope is being cleared). */
JS_FRIEND_API(void) js_FreeElementRun(JSContext *cx, JSScope *scope);

struct JSScopeProperty {
    int32 nrefs;          /* holds by symbols, watch points and callers */
    jsval id;             /* id in value form, or the tiny id under JSPROP_TINYID */
    JSPropertyOp getter;
    JSPropertyOp setter;
    uint32 slot;          /* index of the value in the owner's slots */
    uint8 attrs;
    uint8 memoized;       /* a class's prototype memo may hold it */
    JSSymbol *symbols;    /* first symbol naming this property */
    JSScopeProperty *next;
    JSScopeProperty **prevp; /* the field that points to this property */
    uint32 cacheEntries;  /* entries of the property cache holding it, so that
                             destroying a property it never entered, or whose
                             entries are all found, ends the search at once */
};

/* One per (scope, id): a hash-table entry extended by two fields; the list
 * form uses the same record. */
struct JSSymbol {
    PRHashEntry entry;    /* next (chain or list), key hash, key (the id),
                             value (the property, or null for the placeholder
                             left by deleting a watched property) */
    JSScope *scope;
    JSSymbol *next;       /* next symbol naming the same property */
};

#define sym_id(sym) ((jsid)(prword)(sym)->entry.key)
#define sym_property(sym) ((JSScopeProperty *)(sym)->entry.value)

#define OBJ_SCOPE(obj) ((JSScope *)(obj)->map)

/* A list scope switches to a hash table on an add that passes this many:
 * enough for the arrays a match or a split makes of a line, whose tables
 * would cost more to build and destroy than their short searches. */
#define SCOPE_HASH_THRESHOLD 12

/* The id a non-zero property cache field stands for. */
static inline jsid js_PropertyCacheEntryId(prword property)
{
    if (property & 1)
        return (jsid)(property & ~(prword)1);
    JSSymbol *sym = ((JSScopeProperty *)property)->symbols;
    return sym ? sym_id(sym) : JSVAL_VOID;  /* a property no id names any more */
}

/* Probe (obj, id) of the property cache (js_PropertyCacheTest), inline for
 * the interpreter: the property field on a hit, else 0.  A negative entry
 * made before its id's bucket last gained a property is stale: a miss,
 * and cleared. */
static inline prword js_PropertyCacheProbe(JSPropertyCache *cache, JSObject *obj, jsid id)
{
    uintn index = PROPERTY_CACHE_HASH(obj, id);
    JSPropertyCacheEntry *pce = &cache->table[index];
    cache->tests++;
    prword property = pce->property;
    if (property && pce->object == obj && js_PropertyCacheEntryId(property) == id) {
        if (!(property & 1) ||
            cache->entryGenerations[index] == cache->generations[PROPERTY_CACHE_BUCKET(id)])
            return property;
        pce->object = NULL;
        pce->property = 0;
        cache->used--;
    }
    cache->misses++;
    return 0;
}
#define SPROP_HAS_VALID_SLOT(sprop) ((sprop)->slot != 0)

JS_FRIEND_DATA(JSScopeOps) js_list_scope_ops;
JS_FRIEND_DATA(JSScopeOps) js_hash_scope_ops;
JS_FRIEND_DATA(JSScopeOps) js_layout_scope_ops;

/* Whether scope may hold an element: false says it holds none. */
static inline JSBool js_ScopeMayHoldElement(JSScope *scope)
{
    if (scope->ops == &js_layout_scope_ops)
        scope = (JSScope *)scope->data;
    return scope->indexed || scope->run;
}

/* Whether the scope holds its length alone: one symbol, in list form,
 * naming the one property. */
static inline JSBool js_ScopeHoldsLengthAlone(JSContext *cx, JSScope *scope)
{
    JSSymbol *sym = (JSSymbol *)scope->data;
    return scope->ops == &js_list_scope_ops && sym && !sym->entry.next &&
           sym_id(sym) == ATOM_TO_JSID(cx->runtime->atomState.lengthAtom) &&
           sym_property(sym) == scope->props && !scope->props->next;
}

/* Whether a new element id of obj, which owns scope, may join its run (or
 * start one): an Array whose scope holds only its length, an index past
 * the run's end that leaves few enough holes.  Inline for the appends'
 * sake. */
static inline JSBool js_ElementRunTakes(JSContext *cx, JSObject *obj, JSScope *scope, jsid id)
{
    if (!JSID_IS_INT(id) || JSVAL_TO_INT(id) < 0 || scope->object != obj ||
        OBJ_GET_CLASS(obj) != &js_ArrayClass)
        return JS_FALSE;
    uint32 index = (uint32)JSVAL_TO_INT(id);
    JSElementRun *run = scope->run;
    uint32 length = run ? run->length : 0, count = run ? run->count : 0;
    return index >= length && index - length <= count + ELEMENT_RUN_GAP &&
           js_ScopeHoldsLengthAlone(cx, scope);
}

/*
 * Layouts: a scope owned by no object whose properties (ids, attributes,
 * accessors and slots) many objects made alike have, each in its own slots
 * (match arrays of one group count).  An object made on a layout owns a
 * scope of layout form, which reads the layout's symbols and properties in
 * place and holds the layout; its first change of properties (an add, a
 * delete, an alias, attributes, a watch point) gives it copies of them
 * first.  Nothing changes a layout once made, so the scopes reading it
 * never see another's change.
 */
JS_FRIEND_API(JSScope *) js_NewScopeLayout(JSContext *cx, JSClass *clasp);
/* Adds id with the next slot; false (reported) leaves the layout as it was. */
JS_FRIEND_API(JSBool) js_AddLayoutProperty(JSContext *cx, JSScope *layout, jsid id,
                                           JSPropertyOp getter, JSPropertyOp setter,
                                           uintn attrs);
/* A new native object of clasp, made as js_NewObject makes it, whose scope
 * reads layout; its property slots are void. */
JS_FRIEND_API(JSObject *) js_NewLayoutObject(JSContext *cx, JSClass *clasp, JSScope *layout);
/* Copies the layout a scope of layout form reads (nothing for other
 * scopes), so that its properties may change; inline for every new
 * property's sake. */
JS_FRIEND_API(JSBool) js_CopyScopeLayout(JSContext *cx, JSScope *scope);
static inline JSBool js_UnshareScopeLayout(JSContext *cx, JSScope *scope)
{
    return scope->ops != &js_layout_scope_ops || js_CopyScopeLayout(cx, scope);
}
/* js_UnshareScopeLayout, and sprop's copy when sprop is the layout's;
 * null after a reported failure. */
JS_FRIEND_API(JSScopeProperty *) js_UnshareScopeProperty(JSContext *cx, JSScope *scope,
                                                         JSScopeProperty *sprop);

/* Gives obj, which owns scope, the new property id that a set makes with
 * the stub accessors and JSPROP_ENUMERATE, by moving scope to the heir for
 * id of the layout of plain objects it reads (or of the root, when it is
 * empty): *spropp is then the heir's record, whose slot obj has gained
 * (void).  *spropp is null, with nothing done, when obj must make a record
 * of its own (no such layout, or no room for an heir); false after a
 * reported failure. */
JS_FRIEND_API(JSBool) js_AddHeirLayoutProperty(JSContext *cx, JSObject *obj, JSScope *scope,
                                               jsid id, JSScopeProperty **spropp);
/* Lets go of the root of the layouts of plain objects (the last context is
 * going); it lives on while a layout of objects still alive extends it. */
void js_DropPlainLayouts(JSContext *cx);

/* Clears the heirless mark of proto's scope: an object's prototype is
 * becoming proto (a scope made for proto later starts without the mark). */
static inline void js_MarkPrototype(JSObject *proto)
{
    if (proto && MAP_IS_SCOPE(proto->map))
        OBJ_SCOPE(proto)->heirless = JS_FALSE;
}

/* Frees the records kept for reuse (the runtime is finishing). */
void js_FinishScopeRecords(JSRuntime *rt);
JS_FRIEND_API(JSScope *) js_NewScope(JSContext *cx, int32 nrefs, JSObjectOps *ops,
                                     JSClass *clasp, JSObject *obj);
JS_FRIEND_API(void) js_DestroyScope(JSContext *cx, JSScope *scope);
JS_FRIEND_API(PRHashNumber) js_HashId(jsid id);
JS_FRIEND_API(jsval) js_IdToValue(jsid id);
JS_FRIEND_API(JSScopeProperty *) js_NewScopeProperty(JSContext *cx, JSScope *scope, jsid id,
                                                     JSPropertyOp getter, JSPropertyOp setter,
                                                     uintn attrs);
JS_FRIEND_API(void) js_DestroyScopeProperty(JSContext *cx, JSScope *scope,
                                            JSScopeProperty *sprop);
JS_FRIEND_API(JSScopeProperty *) js_HoldScopeProperty(JSContext *cx, JSScope *scope,
                                                      JSScopeProperty *sprop);
JS_FRIEND_API(JSScopeProperty *) js_DropScopeProperty(JSContext *cx, JSScope *scope,
                                                      JSScopeProperty *sprop);
JS_FRIEND_API(JSScope *) js_MakeScopeOwn(JSContext *cx, JSObject *obj);

/* Reads sprop, which the cache holds for holder, for obj (holder, or an
 * object sharing holder's map): from holder's slot, through the getter
 * called for obj unless that is the stub. */
static inline __attribute__((always_inline)) JSBool js_ReadCachedProperty(JSContext *cx,
                                                                          JSObject *obj,
                                                                          JSObject *holder,
                                                                          JSScopeProperty *sprop,
                                                                          jsval *vp)
{
    if (sprop->getter == JS_PropertyStub) {
        *vp = OBJ_GET_SLOT(holder, sprop->slot);
        return JS_TRUE;
    }
    JSScope *scope = OBJ_SCOPE(holder);
    js_HoldScopeProperty(cx, scope, sprop);
    *vp = OBJ_GET_SLOT(holder, sprop->slot);
    JSBool ok = sprop->getter(cx, obj, sprop->id, vp);
    if (ok && sprop->symbols)
        OBJ_SET_SLOT(holder, sprop->slot, *vp);
    js_DropScopeProperty(cx, scope, sprop);
    return ok;
}

/* Entries of the property cache for layouts: every object that owns a
 * scope reading a layout has the layout's properties as its own, and a
 * layout never changes, so an entry (layout, property) serves all of them
 * at once.  It is keyed by the layout's address, which no object shares;
 * no entry of a layout is negative. */
static inline JSObject *js_LayoutCacheKey(JSScope *layout)
{
    return (JSObject *)(void *)layout;
}

/* The property of id the cache holds for the layout scope reads, when
 * scope is in layout form; else null. */
static inline __attribute__((always_inline)) JSScopeProperty *js_LayoutCacheProbe(JSPropertyCache *cache, JSScope *scope,
                                                   jsid id)
{
    if (scope->ops != &js_layout_scope_ops)
        return NULL;
    prword entry = js_PropertyCacheProbe(cache, js_LayoutCacheKey((JSScope *)scope->data), id);
    return (entry & 1) ? NULL : (JSScopeProperty *)entry;
}

/* Whether sym, a property's first symbol, names it in holder's scope:
 * of that scope, which holder owns, or of the layout it reads. */
static inline JSBool js_HolderNames(JSObject *holder, JSSymbol *sym)
{
    JSScope *scope = OBJ_SCOPE(holder);
    return scope->object == holder &&
           (sym->scope == scope ||
            (scope->ops == &js_layout_scope_ops && sym->scope == (JSScope *)scope->data));
}

/* The property the prototype search of obj's prototype found for id, and
 * its holder, when that search's entry holds and knows layout, which obj
 * reads, to lack id; else null. */
static inline __attribute__((always_inline)) JSScopeProperty *
js_ProtoReadProbe(JSPropertyCache *cache, JSObject *obj, JSScope *layout, jsid id,
                  JSObject **holderp)
{
    JSObject *proto = OBJ_GET_PROTO(obj);
    JSProtoReadEntry *entry = &cache->protoReads[PROTO_READ_HASH(proto, id)];
    JSScopeProperty *sprop = entry->sprop;
    if (entry->lacking != layout || entry->proto != proto || entry->id != id || !sprop ||
        entry->generation != cache->generations[PROPERTY_CACHE_BUCKET(id)] || !sprop->symbols ||
        sym_id(sprop->symbols) != id || !js_HolderNames(entry->holder, sprop->symbols))
        return NULL;
    *holderp = entry->holder;
    return sprop;
}

/* Fills the cache with sprop, a property of obj, which owns scope: for the
 * layout scope reads when it is in layout form and sprop is the layout's,
 * else for obj. */
static inline void js_PropertyCacheFillOwn(JSContext *cx, JSObject *obj, JSScope *scope,
                                           JSScopeProperty *sprop)
{
    JSObject *key = obj;
    if (scope->ops == &js_layout_scope_ops && sprop->symbols &&
        sprop->symbols->scope == (JSScope *)scope->data)
        key = js_LayoutCacheKey((JSScope *)scope->data);
    js_PropertyCacheFill(cx, key, (prword)sprop);
}

/* Whether obj, a native object sharing the map its prototype gave it when
 * it was made, still reads that map as its prototypes' properties: while
 * every prototype up to the map's owner reads the same map.  A prototype
 * that has made a scope of its own since holds properties the shared map
 * does not show, and obj, which has none of its own, must be searched
 * past. */
static inline JSBool js_SharedMapCurrent(JSObject *obj)
{
    JSObjectMap *map = obj->map;
    for (JSObject *proto = OBJ_GET_PROTO(obj); proto && proto->map == map;
         proto = OBJ_GET_PROTO(proto)) {
        if (((JSScope *)map)->object == proto)
            return JS_TRUE;
    }
    return JS_FALSE;
}

/* The read of (obj, id) when obj, a native object without properties of
 * its own, shares the map of another and its own cache entry is no hit:
 * through the entry of the map's owner (a Date and its prototype's
 * methods), else the get operation. */
JS_FRIEND_API(JSBool) js_GetPropertyCacheMiss(JSContext *cx, JSObject *obj, jsid id, jsval *vp);

/* The read of (obj, id) when obj, a native object that owns its scope in
 * list or layout form, has no entry for it (nor, in layout form, the
 * layout it reads): through the prototype search of its prototype when obj
 * lacks id itself, else the get operation. */
JS_FRIEND_API(JSBool) js_GetInheritedCached(JSContext *cx, JSObject *obj, jsid id, jsval *vp);

/* Reads (obj, id) through the property cache, else js_GetPropertyCacheMiss.
 * A property with the stub getter is read from its slot alone: the getter
 * could do nothing, so nothing can destroy the property meanwhile and the
 * hold that guards it is left out too. */
static inline __attribute__((always_inline)) JSBool js_GetPropertyCached(JSContext *cx,
                                                                         JSObject *obj, jsid id,
                                                                         jsval *vp)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    prword entry = js_PropertyCacheProbe(cache, obj, id);
    if (!entry || (entry & 1)) {
        if (OBJ_IS_NATIVE(obj)) {
            JSScope *scope = OBJ_SCOPE(obj);
            if (scope->object != obj)
                return js_GetPropertyCacheMiss(cx, obj, id, vp);
            /* An object reading a layout finds its own properties under
             * the layout's entries, which every object made alike shares. */
            if (JSScopeProperty *sprop = js_LayoutCacheProbe(cache, scope, id))
                return js_ReadCachedProperty(cx, obj, obj, sprop, vp);
            /* Only a short list tells at once that obj lacks id. */
            if (scope->ops != &js_hash_scope_ops)
                return js_GetInheritedCached(cx, obj, id, vp);
        }
        return OBJ_GET_PROPERTY(cx, obj, id, vp);
    }
    return js_ReadCachedProperty(cx, obj, obj, (JSScopeProperty *)entry, vp);
}
JS_FRIEND_API(JSScope *) js_GetMutableScope(JSContext *cx, JSObject *obj, jsid id,
                                            JSPropertyOp getter, JSPropertyOp setter,
                                            uintn attrs, JSScopeProperty **propp);
/* Makes sym a placeholder: it lets go of its property, which keeps living
 * while other holds remain. */
void js_ClearSymbolProperty(JSContext *cx, JSSymbol *sym);

#endif
