/*
 * jsscope.cpp: scopes, symbols and property records; the list and hash
 * forms of a scope's symbol table.
 */
#include "jsscope.h"

#include <stddef.h>
#include <string.h>

#include <basert16/prhost.h>

#include "jscntxt.h"
#include "jsatom.h"
#include "jsgc.h"
#include "jshash.h"
#include "jsobjclass.h"
#include "jspcache.h"
#include "jsstdinit.h"

/* The kinds of records kept on the runtime's lists. */
enum ScopeRecordKind { SCOPE_PROPERTY_RECORD, SCOPE_SYMBOL_RECORD, SCOPE_SCOPE_RECORD };
#define SCOPE_RECORDS_KEPT 65535

#if defined(__SANITIZE_ADDRESS__)
#define SCOPE_KEEP_RECORDS 0  /* every record is freed, so a use after it is caught */
#else
#define SCOPE_KEEP_RECORDS 1
#endif

/* A record of the kind: a kept one, counted in the bytes the collector's
 * allocation trigger sees just as a new one is, else a new one. */
static void *scope_new_record(JSContext *cx, ScopeRecordKind kind, uint16 nbytes)
{
    JSScopeRecords *records = &cx->runtime->scopeRecords;
    void *p = records->lists[kind];
    if (SCOPE_KEEP_RECORDS && p) {
        records->lists[kind] = *(void **)p;
        records->counts[kind]--;
        cx->runtime->gcMallocBytes += nbytes;
        return p;
    }
    return JS_malloc(cx, nbytes);
}

static void scope_free_record(JSContext *cx, ScopeRecordKind kind, void *p)
{
    JSScopeRecords *records = &cx->runtime->scopeRecords;
    if (SCOPE_KEEP_RECORDS && records->counts[kind] < SCOPE_RECORDS_KEPT) {
        *(void **)p = records->lists[kind];
        records->lists[kind] = p;
        records->counts[kind]++;
        return;
    }
    JS_free(cx, p);
}

void js_FinishScopeRecords(JSRuntime *rt)
{
    JSScopeRecords *records = &rt->scopeRecords;
    for (int kind = 0; kind < SCOPE_RECORD_KINDS; kind++) {
        while (void *p = records->lists[kind]) {
            records->lists[kind] = *(void **)p;
            rt_free(p);
        }
        records->counts[kind] = 0;
    }
}

JSScope *js_NewScope(JSContext *cx, int32 nrefs, JSObjectOps *ops, JSClass *clasp,
                     JSObject *obj)
{
    JSScope *scope = (JSScope *)scope_new_record(cx, SCOPE_SCOPE_RECORD, sizeof(JSScope));
    if (!scope)
        return NULL;
    js_InitObjectMap(&scope->map, nrefs, ops, clasp);
    scope->object = obj;
    scope->props = NULL;
    scope->proptail = &scope->props;
    scope->ops = &js_list_scope_ops;
    scope->data = NULL;
    scope->heirSlots = 0;
    scope->run = NULL;
    scope->indexed = JS_FALSE;
    scope->links = NULL;
    scope->heirless = JS_FALSE;
    scope->plainLength = JS_FALSE;
    scope->elementlessProtos = 0;
    return scope;
}

/* The scope gains a symbol of an integer id: it may hold an element now. */
static void scope_indexed(JSContext *cx, JSScope *scope)
{
    scope->indexed = JS_TRUE;
    js_PropertyCacheElementsMayGain(&cx->runtime->propertyCache);
}

/* The scope's symbols or properties are changing: what js_CheckPlainLength
 * found may no longer hold. */
static inline void scope_changed(JSScope *scope)
{
    scope->plainLength = JS_FALSE;
}

JSBool js_CheckPlainLength(JSContext *cx, JSObject *obj, JSScope *scope)
{
    scope->plainLength = OBJ_GET_CLASS(obj) == &js_ArrayClass &&
                         obj->map->ops->setProperty == js_SetProperty &&
                         scope->object == obj && js_ScopeHoldsLengthAlone(cx, scope) &&
                         js_IsArrayOwnLength(cx, scope->props);
    return scope->plainLength;
}

void js_ScopePropertyChanging(JSScopeProperty *sprop)
{
    for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next)
        scope_changed(sym->scope);
}

static JSBool scope_free_whole(JSContext *cx, JSScope *scope);
static void layout_unlink(JSContext *cx, JSScope *layout);

void js_DestroyScope(JSContext *cx, JSScope *scope)
{
    /* An object's scope reading a layout holds nothing of its own but the
     * layout, as objects made alike mostly go. */
    if (scope->ops == &js_layout_scope_ops && !scope->run && !scope->links) {
        js_DropObjectMap(cx, &((JSScope *)scope->data)->map, NULL);
        scope_free_record(cx, SCOPE_SCOPE_RECORD, scope);
        return;
    }
    js_FreeElementRun(cx, scope);
    if (scope->links)
        layout_unlink(cx, scope);
    if (!scope_free_whole(cx, scope))
        scope->ops->clear(cx, scope);
    scope_free_record(cx, SCOPE_SCOPE_RECORD, scope);
}

PRHashNumber js_HashId(jsid id)
{
    if (JSID_IS_INT(id))
        return (PRHashNumber)JSVAL_TO_INT(id);
    return JSID_TO_ATOM(id)->number;
}

jsval js_IdToValue(jsid id)
{
    if (JSID_IS_INT(id))
        return id;
    return ATOM_KEY(JSID_TO_ATOM(id));
}

/* A new property record for the given slot, last on the scope's list. */
static JSScopeProperty *scope_link_property(JSContext *cx, JSScope *scope, jsval id,
                                            JSPropertyOp getter, JSPropertyOp setter,
                                            uintn attrs, uint32 slot)
{
    JSScopeProperty *sprop = (JSScopeProperty *)scope_new_record(cx, SCOPE_PROPERTY_RECORD,
                                                                 sizeof(JSScopeProperty));
    if (!sprop)
        return NULL;
    sprop->nrefs = 0;
    sprop->id = id;
    sprop->getter = getter;
    sprop->setter = setter;
    sprop->slot = slot;
    sprop->attrs = (uint8)attrs;
    sprop->memoized = 0;
    sprop->cacheEntries = 0;
    sprop->symbols = NULL;
    sprop->next = NULL;
    sprop->prevp = scope->proptail;
    *scope->proptail = sprop;
    scope->proptail = &sprop->next;
    scope_changed(scope);
    return sprop;
}

JSScopeProperty *js_NewScopeProperty(JSContext *cx, JSScope *scope, jsid id,
                                     JSPropertyOp getter, JSPropertyOp setter, uintn attrs)
{
    if (!js_UnshareScopeLayout(cx, scope))
        return NULL;
    uint32 slot;
    if (!js_AllocSlot(cx, scope->object, &slot))
        return NULL;
    JSScopeProperty *sprop =
        scope_link_property(cx, scope, js_IdToValue(id), getter, setter, attrs, slot);
    if (!sprop)
        js_FreeSlot(cx, scope->object, slot);
    return sprop;
}

void js_DestroyScopeProperty(JSContext *cx, JSScope *scope, JSScopeProperty *sprop)
{
    if (scope) {
        scope_changed(scope);
        if (scope->object)
            js_FreeSlot(cx, scope->object, sprop->slot);
        *sprop->prevp = sprop->next;
        if (sprop->next)
            sprop->next->prevp = sprop->prevp;
        else
            scope->proptail = sprop->prevp;
    }
    js_ClearPropertyCacheEntries(cx, sprop);
    scope_free_record(cx, SCOPE_PROPERTY_RECORD, sprop);
}

JSScopeProperty *js_HoldScopeProperty(JSContext *, JSScope *, JSScopeProperty *sprop)
{
    if (sprop)
        sprop->nrefs++;
    return sprop;
}

JSScopeProperty *js_DropScopeProperty(JSContext *cx, JSScope *scope, JSScopeProperty *sprop)
{
    if (sprop && --sprop->nrefs == 0) {
        js_DestroyScopeProperty(cx, scope, sprop);
        return NULL;
    }
    return sprop;
}

/* Lets go of a symbol's property (unlinking the symbol from the property's
 * chain when the property survives) and frees the symbol when asked. */
static void scope_release_symbol(JSContext *cx, JSSymbol *sym, JSBool freeit)
{
    JSScopeProperty *sprop = sym_property(sym);
    scope_changed(sym->scope);
    if (sprop) {
        sym->entry.value = NULL;
        js_PropertyCacheForgetMemos(&cx->runtime->propertyCache);
        sprop = js_DropScopeProperty(cx, sym->scope, sprop);
        if (sprop) {
            JSSymbol **symp = &sprop->symbols;
            while (*symp && *symp != sym)
                symp = &(*symp)->next;
            if (*symp)
                *symp = sym->next;
        }
    }
    sym->next = NULL;
    if (freeit)
        scope_free_record(cx, SCOPE_SYMBOL_RECORD, sym);
}

/* A new symbol, or an existing one pointed at another property, takes a
 * hold on sprop and joins the end of its symbol chain. */
static JSSymbol *scope_point_symbol(JSContext *cx, JSSymbol *sym, JSScopeProperty *sprop)
{
    scope_changed(sym->scope);
    if (!sprop) {
        sym->entry.value = NULL;
        return sym;
    }
    js_ScopeIdAdded(cx, sym->scope, sym_id(sym));
    sym->entry.value = js_HoldScopeProperty(cx, sym->scope, sprop);
    JSSymbol **symp = &sprop->symbols;
    while (*symp)
        symp = &(*symp)->next;
    *symp = sym;
    sym->next = NULL;
    return sym;
}

/* Hash form. */

typedef struct ScopePrivate {
    JSContext *context;
    JSScope *scope;
} ScopePrivate;

static PRHashNumber scope_hash_id(const void *key)
{
    return js_HashId((jsid)(prword)key);
}

static PRHashEntry *scope_alloc_entry(void *priv, const void *key)
{
    ScopePrivate *sp = (ScopePrivate *)priv;
    JSSymbol *sym = (JSSymbol *)scope_new_record(sp->context, SCOPE_SYMBOL_RECORD, sizeof(JSSymbol));
    if (!sym)
        return NULL;
    memset(sym, 0, sizeof *sym);
    sym->entry.key = key;
    sym->scope = sp->scope;
    return &sym->entry;
}

static void scope_free_entry(void *priv, PRHashEntry *he)
{
    scope_release_symbol(((ScopePrivate *)priv)->context, (JSSymbol *)he, JS_TRUE);
}

static const JSHashEntryOps scope_hash_entry_ops = {scope_alloc_entry, scope_free_entry};

static JSHashTable *scope_table(JSContext *cx, JSScope *scope)
{
    JSHashTable *table = (JSHashTable *)scope->data;
    ((ScopePrivate *)table->entryPriv)->context = cx;
    return table;
}

static JSSymbol *js_hash_scope_lookup(JSContext *cx, JSScope *scope, jsid id,
                                      PRHashNumber hash)
{
    JSHashTable *table = scope_table(cx, scope);
    return (JSSymbol *)*js_HashTableRawLookup(table, hash, (void *)(prword)id);
}

static JSSymbol *js_hash_scope_add(JSContext *cx, JSScope *scope, jsid id,
                                   JSScopeProperty *sprop)
{
    JSHashTable *table = scope_table(cx, scope);
    PRHashNumber hash = js_HashId(id);
    PRHashEntry **hep = js_HashTableRawLookup(table, hash, (void *)(prword)id);
    JSSymbol *sym = (JSSymbol *)*hep;
    if (sym) {
        if (sym_property(sym) == sprop)
            return sym;
        scope_release_symbol(cx, sym, JS_FALSE);
    } else {
        sym = (JSSymbol *)js_HashTableRawAdd(table, hep, hash, (void *)(prword)id, NULL);
        if (!sym)
            return NULL;
        if (JSID_IS_INT(id))
            scope_indexed(cx, scope);
    }
    return scope_point_symbol(cx, sym, sprop);
}

static JSBool js_hash_scope_remove(JSContext *cx, JSScope *scope, jsid id)
{
    return js_HashTableRemove(scope_table(cx, scope), (void *)(prword)id);
}

static void js_hash_scope_clear(JSContext *cx, JSScope *scope)
{
    JSHashTable *table = scope_table(cx, scope);
    void *priv = table->entryPriv;
    js_HashTableDestroy(table);
    JS_free(cx, priv);
    scope->ops = &js_list_scope_ops;
    scope->data = NULL;
    scope_changed(scope);
}

/* The symbols naming the properties of a scope in hash form: every symbol
 * when they equal the table's count (no placeholder left by deleting a
 * watched property); all ones when one belongs to another scope. */
static uint32 scope_count_named_symbols(JSScope *scope)
{
    uint32 named = 0;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
        for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
            if (sym->scope != scope)
                return (uint32)-1;
            named++;
        }
    }
    return named;
}

/* Frees a property's symbols, which the scope alone holds, and the
 * property too unless a watch point or a caller still holds it; a
 * surviving one is left linked to nothing. */
static void scope_free_property_whole(JSContext *cx, JSScope *scope, JSScopeProperty *sprop)
{
    JSSymbol *next;
    for (JSSymbol *sym = sprop->symbols; sym; sym = next) {
        next = sym->next;
        sprop->nrefs--;
        scope_free_record(cx, SCOPE_SYMBOL_RECORD, sym);
    }
    sprop->symbols = NULL;
    js_PropertyCacheForgetMemos(&cx->runtime->propertyCache);
    if (sprop->nrefs > 0) {
        sprop->next = NULL;
        sprop->prevp = &sprop->next;
        return;
    }
    if (scope->object)
        js_FreeSlot(cx, scope->object, sprop->slot);
    js_ClearPropertyCacheEntries(cx, sprop);
    scope_free_record(cx, SCOPE_PROPERTY_RECORD, sprop);
}

/* A scope in hash form being destroyed whole, all of whose symbols name
 * its properties: the symbols and properties go in the order they were
 * made, which is the order of their memory, without the unlinking from
 * neighbours and symbol chains a live scope needs (nothing else can reach
 * them), and the table goes without a walk of its buckets.  False, with
 * nothing changed, for any other scope. */
static JSBool scope_free_whole(JSContext *cx, JSScope *scope)
{
    if (scope->ops != &js_hash_scope_ops)
        return JS_FALSE;
    JSHashTable *table = (JSHashTable *)scope->data;
    if (scope_count_named_symbols(scope) != table->nentries)
        return JS_FALSE;
    JSScopeProperty *next;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = next) {
        next = sprop->next;
        scope_free_property_whole(cx, scope, sprop);
    }
    scope->props = NULL;
    scope->proptail = &scope->props;
    void *priv = table->entryPriv;
    js_HashTableFreeBare(table);
    JS_free(cx, priv);
    scope->ops = &js_list_scope_ops;
    scope->data = NULL;
    scope_changed(scope);
    return JS_TRUE;
}

JSScopeOps js_hash_scope_ops = {
    js_hash_scope_lookup, js_hash_scope_add, js_hash_scope_remove, js_hash_scope_clear,
};

/* List form. */

static JSSymbol *js_list_scope_lookup(JSContext *, JSScope *scope, jsid id, PRHashNumber)
{
    for (JSSymbol *sym = (JSSymbol *)scope->data; sym; sym = (JSSymbol *)sym->entry.next) {
        if (sym_id(sym) == id)
            return sym;
    }
    return NULL;
}

/* Moves every symbol of the list into a new hash table; false leaves the
 * scope in list form. */
static JSBool scope_switch_to_hash(JSContext *cx, JSScope *scope, uint32 sizeHint)
{
    ScopePrivate *priv = (ScopePrivate *)JS_malloc(cx, sizeof(ScopePrivate));
    if (!priv)
        return JS_FALSE;
    priv->context = cx;
    priv->scope = scope;
    JSHashTable *table = js_NewHashTable(sizeHint, scope_hash_id, PR_CompareValues,
                                         &scope_hash_entry_ops, priv, JS_TRUE);
    if (!table) {
        JS_free(cx, priv);
        return JS_FALSE;
    }
    uint32 moved = 0;
    JSSymbol *next;
    for (JSSymbol *sym = (JSSymbol *)scope->data; sym; sym = next) {
        next = (JSSymbol *)sym->entry.next;
        PRHashNumber hash = js_HashId(sym_id(sym));
        PRHashEntry **bucket = js_HashBucket(table, hash);
        sym->entry.keyHash = hash;
        sym->entry.next = *bucket;
        *bucket = &sym->entry;
        moved++;
    }
    table->nentries = moved;
    scope->ops = &js_hash_scope_ops;
    scope->data = table;
    scope_changed(scope);
    return JS_TRUE;
}

static JSSymbol *js_list_scope_add(JSContext *cx, JSScope *scope, jsid id,
                                   JSScopeProperty *sprop)
{
    uint32 passed = 0;
    JSSymbol *sym;
    for (sym = (JSSymbol *)scope->data; sym; sym = (JSSymbol *)sym->entry.next) {
        if (sym_id(sym) == id)
            break;
        passed++;
    }
    if (passed >= SCOPE_HASH_THRESHOLD && scope_switch_to_hash(cx, scope, passed))
        return js_hash_scope_add(cx, scope, id, sprop);

    if (sym) {
        if (sym_property(sym) == sprop)
            return sym;
        scope_release_symbol(cx, sym, JS_FALSE);
    } else {
        sym = (JSSymbol *)scope_new_record(cx, SCOPE_SYMBOL_RECORD, sizeof(JSSymbol));
        if (!sym)
            return NULL;
        memset(sym, 0, sizeof *sym);
        sym->entry.key = (void *)(prword)id;
        sym->scope = scope;
        sym->entry.next = (PRHashEntry *)scope->data;
        scope->data = sym;
        if (JSID_IS_INT(id))
            scope_indexed(cx, scope);
    }
    return scope_point_symbol(cx, sym, sprop);
}

static JSBool js_list_scope_remove(JSContext *cx, JSScope *scope, jsid id)
{
    for (JSSymbol **symp = (JSSymbol **)&scope->data; *symp;
         symp = (JSSymbol **)&(*symp)->entry.next) {
        JSSymbol *sym = *symp;
        if (sym_id(sym) == id) {
            *symp = (JSSymbol *)sym->entry.next;
            scope_release_symbol(cx, sym, JS_TRUE);
            return JS_TRUE;
        }
    }
    return JS_FALSE;
}

static void js_list_scope_clear(JSContext *cx, JSScope *scope)
{
    JSSymbol *next;
    for (JSSymbol *sym = (JSSymbol *)scope->data; sym; sym = next) {
        next = (JSSymbol *)sym->entry.next;
        scope_release_symbol(cx, sym, JS_TRUE);
    }
    scope->data = NULL;
    scope_changed(scope);
}

JSScopeOps js_list_scope_ops = {
    js_list_scope_lookup, js_list_scope_add, js_list_scope_remove, js_list_scope_clear,
};

/* Layout form: the scope of one object whose properties are those of a
 * layout (data), read in place until the first change copies them. */

static JSSymbol *js_layout_scope_lookup(JSContext *cx, JSScope *scope, jsid id,
                                        PRHashNumber hash)
{
    JSScope *layout = (JSScope *)scope->data;
    return layout->ops->lookup(cx, layout, id, hash);
}

static JSSymbol *js_layout_scope_add(JSContext *cx, JSScope *scope, jsid id,
                                     JSScopeProperty *sprop)
{
    if (sprop ? !(sprop = js_UnshareScopeProperty(cx, scope, sprop))
              : !js_UnshareScopeLayout(cx, scope))
        return NULL;
    return scope->ops->add(cx, scope, id, sprop);
}

static JSBool js_layout_scope_remove(JSContext *cx, JSScope *scope, jsid id)
{
    return js_UnshareScopeLayout(cx, scope) && scope->ops->remove(cx, scope, id);
}

/* The layout's records are its own: the scope only lets go of it. */
static void js_layout_scope_clear(JSContext *cx, JSScope *scope)
{
    JSScope *layout = (JSScope *)scope->data;
    scope->ops = &js_list_scope_ops;
    scope->data = NULL;
    scope->props = NULL;
    scope->proptail = &scope->props;
    scope_changed(scope);
    js_DropObjectMap(cx, &layout->map, NULL);
}

JSScopeOps js_layout_scope_ops = {
    js_layout_scope_lookup, js_layout_scope_add, js_layout_scope_remove, js_layout_scope_clear,
};

JSScope *js_NewScopeLayout(JSContext *cx, JSClass *clasp)
{
    JSScope *layout = js_NewScope(cx, 1, &js_ObjectOps, clasp, NULL);
    if (layout)
        layout->map.nslots = layout->map.freeslot;
    return layout;
}

JSBool js_AddLayoutProperty(JSContext *cx, JSScope *layout, jsid id, JSPropertyOp getter,
                            JSPropertyOp setter, uintn attrs)
{
    JSObjectMap *map = &layout->map;
    JSScopeProperty *sprop =
        scope_link_property(cx, layout, js_IdToValue(id), getter, setter, attrs, map->freeslot);
    if (!sprop)
        return JS_FALSE;
    if (!layout->ops->add(cx, layout, id, sprop)) {
        js_DestroyScopeProperty(cx, layout, sprop);
        return JS_FALSE;
    }
    map->nslots = ++map->freeslot;
    return JS_TRUE;
}

JSObject *js_NewLayoutObject(JSContext *cx, JSClass *clasp, JSScope *layout)
{
    uint32 nslots = layout->map.nslots > JS_INITIAL_NSLOTS ? layout->map.nslots
                                                           : JS_INITIAL_NSLOTS;
    JSObject *obj = js_NewObjectWithSlots(cx, clasp, NULL, NULL, nslots);
    if (!obj)
        return NULL;
    JSScope *scope = js_NewScope(cx, 1, &js_ObjectOps, clasp, obj);
    if (!scope) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    scope->map.nslots = nslots;
    scope->map.freeslot = layout->map.freeslot;
    scope->ops = &js_layout_scope_ops;
    scope->data = js_HoldObjectMap(cx, &layout->map);
    scope->props = layout->props;
    scope->proptail = NULL;  /* nothing joins the layout's list */
    JSObjectMap *shared = obj->map;
    obj->map = &scope->map;
    js_DropObjectMap(cx, shared, obj);
    return obj;
}

/* Gives a scope of layout form copies of the layout's records, the same
 * slots and ids in the same order, so that it may change; the property
 * cache forgets the owner's entries, which name the layout's records.  On
 * failure the scope keeps reading the layout. */
JSBool js_CopyScopeLayout(JSContext *cx, JSScope *scope)
{
    JSScope *layout = (JSScope *)scope->data;
    JSObject *owner = scope->object;
    scope->ops = &js_list_scope_ops;
    scope->data = NULL;
    scope->props = NULL;
    scope->proptail = &scope->props;
    scope_changed(scope);
    for (JSScopeProperty *lprop = layout->props; lprop; lprop = lprop->next) {
        JSScopeProperty *sprop = scope_link_property(cx, scope, lprop->id, lprop->getter,
                                                     lprop->setter, lprop->attrs, lprop->slot);
        for (JSSymbol *sym = lprop->symbols; sprop && sym; sym = sym->next) {
            if (!scope->ops->add(cx, scope, sym_id(sym), sprop))
                sprop = NULL;
        }
        if (!sprop) {
            /* The copies go without touching the owner's slots. */
            scope->object = NULL;
            scope->ops->clear(cx, scope);
            while (scope->props)
                js_DestroyScopeProperty(cx, scope, scope->props);
            scope->object = owner;
            scope->ops = &js_layout_scope_ops;
            scope->data = layout;
            scope->props = layout->props;
            scope->proptail = NULL;
            return JS_FALSE;
        }
    }
    for (JSScopeProperty *lprop = layout->props; owner && lprop; lprop = lprop->next) {
        for (JSSymbol *sym = lprop->symbols; sym; sym = sym->next)
            js_PropertyCacheForget(cx, owner, sym_id(sym));
    }
    js_DropObjectMap(cx, &layout->map, NULL);
    return JS_TRUE;
}

/* Layouts of plain objects. */

/* A layout goes: its parent forgets it and lets go of it. */
static void layout_unlink(JSContext *cx, JSScope *layout)
{
    JSLayoutLinks *links = layout->links;
    layout->links = NULL;
    js_PropertyCacheForgetLayout(cx, layout);
    /* An add memo may name it, as the step's start or end. */
    js_PropertyCacheForgetMemos(&cx->runtime->propertyCache);
    if (JSScope *parent = links->parent) {
        for (uintn i = 0; i < LAYOUT_HEIRS; i++) {
            if (parent->links->heirs[i] == layout)
                parent->links->heirs[i] = NULL;
        }
        js_DropObjectMap(cx, &parent->map, NULL);
    }
    JS_free(cx, links);
}

/* A new layout of plain objects, with no parent yet; null after a report. */
static JSScope *layout_new_linked(JSContext *cx, jsid id)
{
    JSScope *layout = js_NewScopeLayout(cx, &js_ObjectClass);
    JSLayoutLinks *links = layout ? (JSLayoutLinks *)JS_malloc(cx, sizeof(JSLayoutLinks)) : NULL;
    if (!links) {
        if (layout)
            js_DestroyScope(cx, layout);
        return NULL;
    }
    memset(links, 0, sizeof *links);
    links->id = id;
    layout->links = links;
    return layout;
}

/* The root, made at first use; null after a report. */
static JSScope *layout_root(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    if (!rt->plainLayout)
        rt->plainLayout = layout_new_linked(cx, JSVAL_VOID);
    return rt->plainLayout;
}

void js_DropPlainLayouts(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    if (rt->plainLayout)
        js_DropObjectMap(cx, &rt->plainLayout->map, NULL);
    rt->plainLayout = NULL;
}

/* A new heir of parent for id, its properties parent's and then id's, held
 * once for its first reader; null after a report. */
static JSScope *layout_new_heir(JSContext *cx, JSScope *parent, jsid id)
{
    JSScope *heir = layout_new_linked(cx, id);
    JSBool ok = heir != NULL;
    for (JSScopeProperty *lprop = parent->props; ok && lprop; lprop = lprop->next)
        ok = js_AddLayoutProperty(cx, heir, sym_id(lprop->symbols), lprop->getter,
                                  lprop->setter, lprop->attrs);
    if (ok)
        ok = js_AddLayoutProperty(cx, heir, id, JS_PropertyStub, JS_PropertyStub,
                                  JSPROP_ENUMERATE);
    if (!ok) {
        if (heir)
            js_DestroyScope(cx, heir);
        return NULL;
    }
    heir->links->parent = (JSScope *)js_HoldObjectMap(cx, &parent->map);
    return heir;
}

/* The heir of parent for id, held for one more reader; null with *failedp
 * false when parent has no room for another heir, or has as many
 * properties as a layout of plain objects takes. */
static JSScope *layout_take_heir(JSContext *cx, JSScope *parent, jsid id, JSBool *failedp)
{
    *failedp = JS_FALSE;
    JSScope **room = NULL;
    for (uintn i = 0; i < LAYOUT_HEIRS; i++) {
        JSScope *heir = parent->links->heirs[i];
        if (heir && heir->links->id == id)
            return (JSScope *)js_HoldObjectMap(cx, &heir->map);
        if (!heir && !room)
            room = &parent->links->heirs[i];
    }
    if (!room ||
        parent->map.freeslot - JSSLOT_START(&js_ObjectClass) >= LAYOUT_PROPERTIES_MAX)
        return NULL;
    *room = layout_new_heir(cx, parent, id);
    *failedp = !*room;
    return *room;
}

/* The layout of plain objects whose heir scope takes next: the one it
 * reads, or the root when it is empty; null (*failedp telling whether
 * after a report) when it is neither. */
static JSScope *layout_of_scope(JSContext *cx, JSScope *scope, JSBool *failedp)
{
    *failedp = JS_FALSE;
    if (scope->ops == &js_layout_scope_ops) {
        JSScope *layout = (JSScope *)scope->data;
        return layout->links ? layout : NULL;
    }
    if (scope->ops != &js_list_scope_ops || scope->data || scope->props || scope->run ||
        scope->map.freeslot != JSSLOT_START(&js_ObjectClass))
        return NULL;
    JSScope *root = layout_root(cx);
    *failedp = !root;
    return root;
}

JSBool js_AddHeirLayoutProperty(JSContext *cx, JSObject *obj, JSScope *scope, jsid id,
                                JSScopeProperty **spropp)
{
    *spropp = NULL;
    if (OBJ_GET_CLASS(obj) != &js_ObjectClass || !JSID_IS_ATOM(id) || scope->object != obj)
        return JS_TRUE;
    JSBool failed;
    JSScope *parent = layout_of_scope(cx, scope, &failed);
    if (!parent || scope->map.freeslot != parent->map.freeslot)
        return !failed;
    JSScope *heir = layout_take_heir(cx, parent, id, &failed);
    if (!heir)
        return !failed;
    JSBool reading = scope->ops == &js_layout_scope_ops;
    if (!js_MoveToHeirLayout(cx, obj, scope, parent, heir, id, JSVAL_VOID))
        return JS_FALSE;
    *spropp = sym_property(js_list_scope_lookup(cx, heir, id, 0));
    if (const jsbytecode *pc = cx->runtime->propertyCache.addPc)
        js_FillAddMemo(cx, pc, obj, reading ? parent : NULL, id);
    return JS_TRUE;
}

JSScopeProperty *js_UnshareScopeProperty(JSContext *cx, JSScope *scope, JSScopeProperty *sprop)
{
    if (scope->ops != &js_layout_scope_ops)
        return sprop;
    JSSymbol *named = sprop->symbols;
    JSBool layouts = named && named->scope == (JSScope *)scope->data;
    /* The copy may let go of the layout's last hold, and its records. */
    jsid id = layouts ? sym_id(named) : JSVAL_VOID;
    if (!js_CopyScopeLayout(cx, scope))
        return NULL;
    if (!layouts)
        return sprop;
    return sym_property(scope->ops->lookup(cx, scope, id, js_HashId(id)));
}

JSScope *js_MakeScopeOwn(JSContext *cx, JSObject *obj)
{
    JSObjectMap *map = obj->map;
    if (MAP_IS_SCOPE(map) && ((JSScope *)map)->object == obj)
        return (JSScope *)map;
    JSScope *scope = js_NewScope(cx, 0, map->ops, OBJ_GET_CLASS(obj), obj);
    if (!scope)
        return NULL;
    scope->map.nslots = JS_INITIAL_NSLOTS;  /* the slots the object was made with */
    obj->map = js_HoldObjectMap(cx, &scope->map);
    js_DropObjectMap(cx, map, obj);
    return scope;
}

JSScope *js_GetMutableScope(JSContext *cx, JSObject *obj, jsid, JSPropertyOp, JSPropertyOp,
                            uintn, JSScopeProperty **propp)
{
    *propp = NULL;
    return js_MakeScopeOwn(cx, obj);
}

void js_ClearSymbolProperty(JSContext *cx, JSSymbol *sym)
{
    scope_release_symbol(cx, sym, JS_FALSE);
}

/* Element runs. */

static inline JSBool run_has_room(JSElementRun *run, uint32 index)
{
    return run && index < run->capacity;
}

/* Room in the run for index; false after reporting out of memory. */
static JSBool run_reserve(JSContext *cx, JSScope *scope, uint32 index)
{
    JSElementRun *run = scope->run;
    if (run_has_room(run, index))
        return JS_TRUE;
    uint32 capacity = run ? run->capacity + run->capacity / 2 : ELEMENT_RUN_GAP;
    if (capacity <= index)
        capacity = index + 1;
    if (capacity > (0x7FFFFFFFu - offsetof(JSElementRun, elements)) / sizeof(jsval)) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    run = (JSElementRun *)js_realloc(cx, run, offsetof(JSElementRun, elements) +
                                                  (size_t)capacity * sizeof(jsval));
    if (!run)
        return JS_FALSE;
    if (!scope->run) {
        run->length = run->count = 0;
        js_PropertyCacheElementsMayGain(&cx->runtime->propertyCache);
    }
    run->capacity = capacity;
    scope->run = run;
    return JS_TRUE;
}

JSBool js_FillElementRun(JSContext *cx, JSObject *obj, JSScope *scope, const jsval *vector,
                         uint32 length, JSBool *donep)
{
    *donep = JS_FALSE;
    if (scope->object != obj || OBJ_GET_CLASS(obj) != &js_ArrayClass ||
        length > (uint32)JSVAL_INT_MAX || !js_ScopeHoldsLengthAlone(cx, scope))
        return JS_TRUE;
    if (length && !run_reserve(cx, scope, length - 1))
        return JS_FALSE;
    JSElementRun *run = scope->run;
    if (run) {
        memcpy(run->elements, vector, length * sizeof(jsval));
        run->length = run->count = length;
    }
    for (uint32 i = 0; i < length; i++)
        js_PropertyCacheIdAdded(cx, INT_TO_JSVAL((jsint)i));
    *donep = JS_TRUE;
    return JS_TRUE;
}

JSBool js_AppendRunElement(JSContext *cx, JSScope *scope, jsid id, jsval v)
{
    return js_AppendRunElementInRoom(cx, scope, id, v) ||
           (run_reserve(cx, scope, (uint32)JSVAL_TO_INT(id)) &&
            js_AppendRunElementInRoom(cx, scope, id, v));
}

/* Drops the holes at the run's end. */
static void run_trim(JSElementRun *run)
{
    while (run->length && run->elements[run->length - 1] == JSVAL_HOLE)
        run->length--;
}

void js_RemoveRunElement(JSScope *scope, uint32 index)
{
    JSElementRun *run = scope->run;
    run->elements[index] = JSVAL_HOLE;
    run->count--;
    run_trim(run);
}

void js_TruncateElementRun(JSScope *scope, uint32 length)
{
    JSElementRun *run = scope->run;
    if (!run)
        return;
    while (run->length > length) {
        if (run->elements[--run->length] != JSVAL_HOLE)
            run->count--;
    }
    run_trim(run);
}

/* Moves sprop, the last property, to just after first. */
static void run_move_after(JSScope *scope, JSScopeProperty *first, JSScopeProperty *sprop)
{
    if (first->next == sprop)
        return;
    *sprop->prevp = NULL;
    scope->proptail = sprop->prevp;
    sprop->next = first->next;
    first->next->prevp = &sprop->next;
    first->next = sprop;
    sprop->prevp = &first->next;
}

JSBool js_SpreadElementRun(JSContext *cx, JSScope *scope)
{
    JSElementRun *run = scope->run;
    JSObject *obj = scope->object;
    JSScopeProperty *first = scope->props;
    /* From the last element down, each put right after the first property,
     * so that what a failure leaves in the run still comes first. */
    while (run->length) {
        uint32 index = run->length - 1;
        jsid id = INT_TO_JSVAL((jsint)index);
        JSScopeProperty *sprop = js_NewScopeProperty(cx, scope, id, JS_PropertyStub,
                                                     JS_PropertyStub, JSPROP_ENUMERATE);
        if (!sprop)
            return JS_FALSE;
        if (!scope->ops->add(cx, scope, id, sprop)) {
            js_DestroyScopeProperty(cx, scope, sprop);
            return JS_FALSE;
        }
        run_move_after(scope, first, sprop);
        OBJ_SET_SLOT(obj, sprop->slot, run->elements[index]);
        js_RemoveRunElement(scope, index);
    }
    js_FreeElementRun(cx, scope);
    return JS_TRUE;
}

void js_FreeElementRun(JSContext *cx, JSScope *scope)
{
    if (scope->run)
        JS_free(cx, scope->run);
    scope->run = NULL;
}
