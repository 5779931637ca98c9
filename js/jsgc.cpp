/*
 * jsgc.cpp: allocation, roots, locks and the mark-and-sweep collection of
 * the script heap.
 */
#include "jsgc.h"

#include <stdlib.h>

#include <string.h>

#include <basert16/prhost.h>

#include <basert16/prarena.h>
#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsiter.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jspcache.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jsstr.h"

/*
 * The allocator collects before it takes new arenas once the heap has grown
 * by what the last collection left, so a script that makes garbage reuses
 * its things instead of growing the heap without bound, and the work of the
 * collections stays proportional to the live data.  A live heap under
 * GC_TRIGGER_FLOOR bytes grows by GC_TRIGGER_LIVE_FACTOR times itself,
 * between GC_TRIGGER_SMALL and GC_TRIGGER_FLOOR bytes: where nearly every
 * thing dies young, the things and the blocks they own are reused while
 * the processor's cache still holds them, and marking what lives costs no
 * more than a third of the allocating.
 */
#define GC_TRIGGER_FLOOR (256u << 10)
#define GC_TRIGGER_SMALL (64u << 10)
#define GC_TRIGGER_LIVE_FACTOR 3u

static uint32 gc_growth(uint32 live)
{
    if (live >= GC_TRIGGER_FLOOR)
        return live;
    uint32 grow = live * GC_TRIGGER_LIVE_FACTOR;
    if (grow < GC_TRIGGER_SMALL)
        return GC_TRIGGER_SMALL;
    return grow < GC_TRIGGER_FLOOR ? grow : GC_TRIGGER_FLOOR;
}

static PRHashNumber gc_hash_root(const void *key)
{
    return (PRHashNumber)(prword)key >> 2;
}

/*
 * Chunks and arenas.  A chunk is one C heap block of GC_CHUNK_BYTES: its
 * record at the front, then every whole aligned arena that fits.  Its
 * arenas wait on the runtime's free list until taken; when every arena of
 * a chunk is free again, the chunk goes back to the C heap.
 */
#define GC_CHUNK_BYTES 0xFFF0u
#define GC_MAP_SHIFT 22           /* the map's first level: 4 MB of addresses each */
#define GC_MAP_ENTRIES (1u << (32 - GC_MAP_SHIFT))
#define GC_MAP_PAGES (1u << (GC_MAP_SHIFT - GC_ARENA_SHIFT))

static JSGCArena **gc_map_page(JSRuntime *rt, prword base, JSBool make)
{
    if (!rt->gcArenaMap) {
        if (!make)
            return NULL;
        rt->gcArenaMap = (JSGCArena ***)rt_calloc(GC_MAP_ENTRIES, sizeof(JSGCArena **));
        if (!rt->gcArenaMap)
            return NULL;
    }
    JSGCArena ***page = &rt->gcArenaMap[base >> GC_MAP_SHIFT];
    if (!*page && make)
        *page = (JSGCArena **)rt_calloc(GC_MAP_PAGES, sizeof(JSGCArena *));
    return *page;
}

static JSGCArena **gc_map_entry(JSGCArena **page, prword base)
{
    return &page[(base >> GC_ARENA_SHIFT) & (GC_MAP_PAGES - 1)];
}

/* The arena in use that holds address p, or null. */
static inline JSGCArena *gc_arena_of(JSRuntime *rt, prword p)
{
    JSGCArena ***map = rt->gcArenaMap;
    JSGCArena **page = map ? map[p >> GC_MAP_SHIFT] : NULL;
    return page ? *gc_map_entry(page, p) : NULL;
}

static JSBool gc_new_chunk(JSRuntime *rt)
{
    JSGCChunk *chunk = (JSGCChunk *)rt_malloc(GC_CHUNK_BYTES);
    if (!chunk)
        return JS_FALSE;
    chunk->next = rt->gcChunks;
    chunk->used = 0;
    rt->gcChunks = chunk;
    prword end = (prword)chunk + GC_CHUNK_BYTES;
    prword first = ((prword)(chunk + 1) + GC_ARENA_SIZE - 1) & ~(prword)(GC_ARENA_SIZE - 1);
    /* Pushed from the last, so the lowest address is taken first. */
    for (prword at = first + ((end - first) / GC_ARENA_SIZE - 1) * GC_ARENA_SIZE; at >= first;
         at -= GC_ARENA_SIZE) {
        JSGCArena *a = (JSGCArena *)at;
        a->chunk = chunk;
        a->next = rt->gcFreeArenas;
        rt->gcFreeArenas = a;
    }
    return JS_TRUE;
}

/* A fresh arena at the end of the runtime's list; false when the C heap is
 * out. */
static JSBool gc_take_arena(JSRuntime *rt)
{
    if (!rt->gcFreeArenas && !gc_new_chunk(rt))
        return JS_FALSE;
    JSGCArena *a = rt->gcFreeArenas;
    JSGCArena **page = gc_map_page(rt, (prword)a, JS_TRUE);
    if (!page)
        return JS_FALSE;
    rt->gcFreeArenas = a->next;
    *gc_map_entry(page, (prword)a) = a;
    a->next = NULL;
    a->count = 0;
    a->chunk->used++;
    if (rt->gcArenaLast)
        rt->gcArenaLast->next = a;
    else
        rt->gcArenas = a;
    rt->gcArenaLast = a;
    return JS_TRUE;
}

static void gc_free_chunk(JSRuntime *rt, JSGCChunk *chunk)
{
    for (JSGCArena **ap = &rt->gcFreeArenas; *ap;) {
        if ((*ap)->chunk == chunk)
            *ap = (*ap)->next;
        else
            ap = &(*ap)->next;
    }
    JSGCChunk **cp = &rt->gcChunks;
    while (*cp != chunk)
        cp = &(*cp)->next;
    *cp = chunk->next;
    rt_free(chunk);
}

/* An arena the caller unlinked from the list in use: out of the map, and
 * back to the free list or, with the last of its chunk, the C heap. */
static void gc_release_arena(JSRuntime *rt, JSGCArena *a)
{
    *gc_map_entry(gc_map_page(rt, (prword)a, JS_FALSE), (prword)a) = NULL;
    a->next = rt->gcFreeArenas;
    rt->gcFreeArenas = a;
    if (--a->chunk->used == 0)
        gc_free_chunk(rt, a->chunk);
}

JSBool js_InitGC(JSRuntime *rt, uint32 maxbytes)
{
    rt->gcRootsHash = PR_NewHashTable(256, gc_hash_root, PR_CompareValues, PR_CompareValues,
                                      NULL, NULL);
    if (!rt->gcRootsHash)
        return JS_FALSE;
    rt->gcMaxBytes = maxbytes;
    rt->gcTriggerBytes = gc_growth(0);
    rt->gcMallocTrigger = GC_MALLOC_TRIGGER;
    /* The stress switch is a debugging aid read from the process itself. */
    const char *stress = getenv("JS_GC_STRESS");
    rt->gcStress = stress ? (uint16)atoi(stress) : 0;
    return JS_TRUE;
}

void js_FinishGC(JSRuntime *rt)
{
    rt_free(rt->gcMarkStack);
    rt->gcMarkStack = NULL;
    rt->gcMarkStackLength = rt->gcMarkStackCapacity = 0;
    while (JSGCChunk *chunk = rt->gcChunks) {
        rt->gcChunks = chunk->next;
        rt_free(chunk);
    }
    rt->gcArenas = rt->gcArenaLast = rt->gcFreeArenas = NULL;
    if (rt->gcArenaMap) {
        for (uint32 i = 0; i < GC_MAP_ENTRIES; i++)
            rt_free(rt->gcArenaMap[i]);
        rt_free(rt->gcArenaMap);
        rt->gcArenaMap = NULL;
    }
    PR_ArenaFinish();
    if (rt->gcRootsHash)
        PR_HashTableDestroy(rt->gcRootsHash);
    rt->gcRootsHash = NULL;
    rt->gcFreeList = NULL;
}

JSBool js_AddRoot(JSContext *cx, void *rp, const char *name)
{
    if (!PR_HashTableAdd(cx->runtime->gcRootsHash, rp, (void *)name)) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    return JS_TRUE;
}

JSBool js_RemoveRoot(JSContext *cx, void *rp)
{
    PR_HashTableRemove(cx->runtime->gcRootsHash, rp);
    return JS_TRUE;
}

void js_RemoveRootRT(JSRuntime *rt, void *rp)
{
    PR_HashTableRemove(rt->gcRootsHash, rp);
}

jsval *js_HoldValueVector(JSContext *cx, JSValueVector *held, uint32 n)
{
    if (n > 0x7FFFFFFFu / sizeof(jsval)) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    jsval *vector = (jsval *)js_malloc(cx, (n ? n : 1) * sizeof(jsval));
    if (!vector)
        return NULL;
    for (uint32 i = 0; i < n; i++)
        vector[i] = JSVAL_VOID;
    held->vector = vector;
    held->length = n;
    held->down = cx->heldVectors;
    cx->heldVectors = held;
    return vector;
}

void js_DropValueVector(JSContext *cx, JSValueVector *held)
{
    cx->heldVectors = held->down;
    rt_free(held->vector);
}

static uint32 gc_add_clamped(uint32 a, uint32 b)
{
    return a + b < a ? 0xFFFFFFFFu : a + b;
}

/* The next growth collection: when the heap has grown by gc_growth again,
 * or its things have taken as much C heap as lives in all. */
static void gc_set_trigger(JSRuntime *rt)
{
    rt->gcMallocBytes = 0;
    uint32 live = gc_add_clamped(rt->gcBytes, rt->gcMallocLive);
    rt->gcMallocTrigger = live > GC_MALLOC_TRIGGER ? live : GC_MALLOC_TRIGGER;
    rt->gcTriggerBytes = gc_add_clamped(rt->gcBytes, gc_growth(rt->gcBytes));
}

/* The C heap things own after a collection that found before bytes of
 * things and left rt->gcBytes: what lived and what was taken since, by the
 * share of things that lived. */
static void gc_estimate_malloc_live(JSRuntime *rt, uint32 before)
{
    uint64 owned = (uint64)rt->gcMallocLive + rt->gcMallocBytes;
    if (before > rt->gcBytes)
        owned = owned * rt->gcBytes / before;
    rt->gcMallocLive = owned > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32)owned;
}

/* The allocator's full path, when js_TakeGCThing gives nothing: it may
 * collect first (for the stress switch or a trigger), then takes a free
 * thing or a new one, collecting once more before it fails. */
static JSGCThing *gc_alloc_slow(JSContext *cx, uint8 **flagpp)
{
    JSRuntime *rt = cx->runtime;

    /*
     * A collection run from here may find the caller holding atoms in C
     * variables that nothing marks yet (a name being defined, a class being
     * registered): it keeps every atom.
     */
    rt->gcKeepAtoms++;
    if (rt->gcStress && rt->gcLevel == 0) {
        rt->gcPoke = JS_TRUE;
        js_GC(cx);
    }
    if (rt->gcLevel == 0 && (rt->gcMallocBytes >= rt->gcMallocTrigger ||
                             (!rt->gcFreeList && rt->gcBytes >= rt->gcTriggerBytes))) {
        js_GC(cx);
        if (rt->gcMallocBytes >= rt->gcMallocTrigger || rt->gcTriggerBytes <= rt->gcBytes)
            gc_set_trigger(rt); /* the collection did not run */
    }
    JSGCThing *thing;
    for (JSBool triedGC = JS_FALSE;;) {
        if ((thing = rt->gcFreeList) != NULL) {
            rt->gcFreeList = thing->next;
            *flagpp = thing->flagp;
            break;
        }
        if (rt->gcBytes < rt->gcMaxBytes) {
            JSGCArena *a = rt->gcArenaLast;
            if ((a && a->count < GC_ARENA_THINGS) || gc_take_arena(rt)) {
                a = rt->gcArenaLast;
                thing = (JSGCThing *)GC_ARENA_THING(a, a->count);
                *flagpp = &a->flags[a->count++];
                break;
            }
        }
        if (triedGC) {
            rt->gcKeepAtoms--;
            JS_ReportOutOfMemory(cx);
            return NULL;
        }
        js_GC(cx);
        triedGC = JS_TRUE;
    }
    rt->gcKeepAtoms--;
    return thing;
}

void *js_AllocGCThing(JSContext *cx, uintn flags)
{
    JSRuntime *rt = cx->runtime;
    uint8 *flagp;
    JSGCThing *thing = js_TakeGCThing(rt, &flagp);
    if (!thing && !(thing = gc_alloc_slow(cx, &flagp)))
        return NULL;
    *flagp = (uint8)flags;
    if (flags & GCF_LOCKMASK)
        rt->gcLockedThings++;
    rt->gcBytes += GC_THING_SIZE + 1;
    cx->newborn[flags & GCF_TYPEMASK] = thing;
    thing->next = NULL;
    thing->flagp = NULL;
    return thing;
}

/* The flag byte of the thing at p, or null for any other address. */
static inline uint8 *gc_thing_flags(JSRuntime *rt, prword p)
{
    JSGCArena *a = gc_arena_of(rt, p);
    if (!a)
        return NULL;
    uint32 offset = (uint32)(p - (prword)a - GC_ARENA_THINGS_OFFSET);
    return offset < a->count * GC_THING_SIZE ? &a->flags[offset / GC_THING_SIZE] : NULL;
}

uint8 *js_GetGCThingFlags(JSRuntime *rt, void *thing)
{
    return gc_thing_flags(rt, (prword)thing);
}

/* Walks every thing with its flag byte, arena by arena, oldest first. */
template <typename Visit>
static void gc_walk_things(JSRuntime *rt, Visit visit)
{
    for (JSGCArena *a = rt->gcArenas; a; a = a->next) {
        for (uint32 i = 0; i < a->count; i++)
            visit(GC_ARENA_THING(a, i), &a->flags[i]);
    }
}

void js_MarkAtom(JSRuntime *rt, JSAtom *atom)
{
    if (!atom || atom->marked == ATOM_MARK_PASS(rt))
        return;
    atom->marked = ATOM_MARK_PASS(rt);
    rt->atomState.markedAtoms++;
    jsval key = ATOM_KEY(atom);
    GC_MARK_VALUE(rt, key);
}

void js_MarkScript(JSRuntime *rt, JSScript *script)
{
    JSAtomMap *map = &script->atomMap;
    for (uint32 i = 0; i < map->length; i++)
        js_MarkAtom(rt, map->vector[i]);
}

static void gc_mark_object_private(JSRuntime *rt, JSObject *obj)
{
    JSClass *clasp = OBJ_GET_CLASS(obj);
    if (!(clasp->flags & JSCLASS_HAS_PRIVATE))
        return;
    jsval v = obj->slots[JSSLOT_PRIVATE];
    if (!JSVAL_IS_INT(v))
        return;
    void *priv = JSVAL_TO_PRIVATE(v);
    if (!priv)
        return;
    if (clasp == &js_ScriptClass) {
        js_MarkScript(rt, (JSScript *)priv);
    } else if (clasp == &js_FunctionClass) {
        JSFunction *fun = (JSFunction *)priv;
        js_MarkAtom(rt, fun->atom);
        if (fun->script)
            js_MarkScript(rt, fun->script);
    } else if (clasp == &js_CallClass) {
        js_MarkKeptArguments(rt, obj);
    }
}

/* The atoms of the ids a for-in iterator's walk of a native object has
 * still to hand out: a property deleted since the walk began still comes
 * out, by a name no scope marks any more, which a sweep of atoms must not
 * free meanwhile. */
static void gc_mark_iterator_ids(JSRuntime *rt, JSObject *iter)
{
    jsval state = iter->slots[JSSLOT_ITER_STATE];
    JSObject *obj = OBJ_GET_PARENT(iter);
    if (state == JSVAL_NULL || JSVAL_IS_VOID(state) || !obj ||
        obj->map->ops->enumerate != js_Enumerate ||
        (OBJ_GET_CLASS(obj)->flags & JSCLASS_NEW_ENUMERATE))
        return;
    JSNativeIteratorState *walk = (JSNativeIteratorState *)JSVAL_TO_PRIVATE(state);
    for (jsint i = (jsint)walk->cursor; i < walk->ida->length; i++) {
        jsid id = walk->ida->vector[i];
        if (JSID_IS_ATOM(id))
            js_MarkAtom(rt, JSID_TO_ATOM(id));
    }
}

/* The mark stack's first size, in entries. */
#define GC_MARK_STACK_FIRST 256

static JSBool gc_grow_mark_stack(JSRuntime *rt)
{
    uint32 capacity = rt->gcMarkStackCapacity;
    uint32 grown = capacity ? capacity * 2 : GC_MARK_STACK_FIRST;
    if (rt->gcMarkStackLimit && grown > rt->gcMarkStackLimit)
        grown = rt->gcMarkStackLimit;
    if (grown <= capacity || grown > 0xFFFFFFFFu / sizeof(JSObject *))
        return JS_FALSE;
    size_t bytes = grown * sizeof(JSObject *);
    void *stack = rt->gcMarkStack ? rt_realloc(rt->gcMarkStack, bytes) : rt_malloc(bytes);
    if (!stack)
        return JS_FALSE;
    rt->gcMarkStack = (JSObject **)stack;
    rt->gcMarkStackCapacity = grown;
    return JS_TRUE;
}

void js_SetGCMarkStackLimit(JSRuntime *rt, uint32 limit)
{
    rt->gcMarkStackLimit = limit;
    if (limit && rt->gcMarkStackCapacity > limit) {
        rt_free(rt->gcMarkStack);
        rt->gcMarkStack = NULL;
        rt->gcMarkStackCapacity = 0;
    }
}

/* An object without room on the stack stays marked but unscanned, and the
 * overflow flag sends the collector over the arenas once the stack drains. */
static void gc_push_object(JSRuntime *rt, JSObject *obj)
{
    if (rt->gcMarkStackLength == rt->gcMarkStackCapacity && !gc_grow_mark_stack(rt)) {
        rt->gcMarkOverflow = JS_TRUE;
        return;
    }
    rt->gcMarkStack[rt->gcMarkStackLength++] = obj;
}

/* Sets a thing's mark; true when it is an object whose children are still
 * to be marked. */
static inline JSBool gc_set_mark(JSRuntime *rt, void *thing)
{
    uint8 *flagp = gc_thing_flags(rt, (prword)thing);
    if (!flagp || *flagp == GCF_FINAL || (*flagp & GCF_MARK))
        return JS_FALSE;
    *flagp |= GCF_MARK;
    if ((*flagp & GCF_TYPEMASK) != GCX_OBJECT)
        return JS_FALSE;
    JSObject *obj = (JSObject *)thing;
    return obj->map && obj->slots;
}

/* A value an object being scanned holds: marked, and pushed when it is an
 * object (the stack is draining, as it is while objects are scanned). */
static inline void gc_mark_child(JSRuntime *rt, jsval v)
{
    if (!JSVAL_IS_GCTHING(v) || v == JSVAL_NULL)
        return;
    void *thing = JSVAL_TO_GCTHING(v);
    if (thing && gc_set_mark(rt, thing))
        gc_push_object(rt, (JSObject *)thing);
}

/* Marks what an object refers to: its private data's atoms and scripts,
 * its properties' names, its slots and its element run.  Objects among
 * them are pushed, not scanned here. */
static void gc_mark_object(JSRuntime *rt, JSObject *obj)
{
    JSObjectMap *map = obj->map;
    uint32 nslots = map->freeslot;
    if (MAP_IS_SCOPE(map)) {
        JSScope *scope = (JSScope *)map;
        gc_mark_object_private(rt, obj);
        if (!rt->gcKeepAtoms && OBJ_GET_CLASS(obj) == &js_PropertyIteratorClass)
            gc_mark_iterator_ids(rt, obj);
        /* A collection that keeps every atom keeps the names too. */
        for (JSScopeProperty *sprop = rt->gcKeepAtoms ? NULL : scope->props; sprop;
             sprop = sprop->next) {
            for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
                if (JSID_IS_ATOM(sym_id(sym)))
                    js_MarkAtom(rt, JSID_TO_ATOM(sym_id(sym)));
            }
        }
        if (scope->object != obj) {
            nslots = JS_INITIAL_NSLOTS;
        } else if (JSElementRun *run = scope->run) {
            for (uint32 i = 0; i < run->length; i++)
                gc_mark_child(rt, run->elements[i]);
        }
    }
    for (uint32 i = 0; i < nslots; i++)
        gc_mark_child(rt, obj->slots[i]);
}

static void gc_drain_mark_stack(JSRuntime *rt)
{
    rt->gcMarkDraining = JS_TRUE;
    while (rt->gcMarkStackLength != 0)
        gc_mark_object(rt, rt->gcMarkStack[--rt->gcMarkStackLength]);
    rt->gcMarkDraining = JS_FALSE;
}

void js_MarkGCThing(JSRuntime *rt, void *thing)
{
    if (!thing || !gc_set_mark(rt, thing))
        return;
    gc_push_object(rt, (JSObject *)thing);
    if (!rt->gcMarkDraining)
        gc_drain_mark_stack(rt);
}

/* After an overflow: the children of every marked object again (scanning
 * one twice is harmless), until a walk overflows nothing. */
static void gc_rescan_marked(JSRuntime *rt)
{
    while (rt->gcMarkOverflow) {
        rt->gcMarkOverflow = JS_FALSE;
        gc_walk_things(rt, [rt](void *thing, uint8 *flagp) {
            if (!(*flagp & GCF_MARK) || (*flagp & GCF_TYPEMASK) != GCX_OBJECT)
                return;
            JSObject *obj = (JSObject *)thing;
            if (!obj->map || !obj->slots)
                return;
            rt->gcMarkDraining = JS_TRUE;
            gc_mark_object(rt, obj);
            gc_drain_mark_stack(rt);
        });
    }
}

/* A watch point's id and handler live as long as the object it watches:
 * marked once that object is, which may mark the object of another, so
 * the walk repeats until no more watched objects are found marked. */
static void gc_mark_watch_points(JSRuntime *rt)
{
    uint32 reached = 0, before;
    do {
        before = reached;
        reached = 0;
        for (PRCList *link = rt->watchPointList.next; link != &rt->watchPointList;
             link = link->next) {
            JSWatchPoint *wp = (JSWatchPoint *)link;
            uint8 *flagp = js_GetGCThingFlags(rt, wp->object);
            if (!flagp || !(*flagp & GCF_MARK))
                continue;
            reached++;
            GC_MARK_VALUE(rt, wp->id);
            GC_MARK_VALUE(rt, wp->closure);
        }
        gc_rescan_marked(rt);
    } while (reached != before);
}

static intn gc_root_marker(PRHashEntry *he, intn, void *arg)
{
    jsval v = *(jsval *)he->key;
    if (v != 0)
        GC_MARK_VALUE((JSRuntime *)arg, v);
    return HT_ENUMERATE_NEXT;
}

static void gc_mark_stack(JSRuntime *rt, JSContext *acx)
{
    prword top = (prword)acx->fp->sp;
    for (PRArena *a = acx->stackPool.first.next; a; a = a->next) {
        JSBool holdsTop = top >= a->base && top <= a->avail;
        prword end = holdsTop ? top : a->avail;
        for (prword p = a->base; p < end; p += sizeof(jsval)) {
            jsval v = *(jsval *)p;
            GC_MARK_VALUE(rt, v);
        }
        if (holdsTop)
            break;
    }
    for (JSStackFrame *fp = acx->fp; fp; fp = fp->down) {
        js_MarkGCThing(rt, fp->scopeChain);
        js_MarkGCThing(rt, fp->thisp);
        GC_MARK_VALUE(rt, fp->rval);
        js_MarkGCThing(rt, fp->callObject);
        if (fp->callObjectState & FRAME_CALL_UNMADE)
            js_MarkGCThing(rt, fp->callProto);
        js_MarkGCThing(rt, fp->argsObject);
        if (fp->script)
            js_MarkScript(rt, fp->script);
        js_MarkGCThing(rt, fp->sharpArray);
    }
}

/* Marks the locked things, walking things in position order until all of
 * them are found (the oldest, made by the standard classes, come first). */
static void gc_mark_locked(JSRuntime *rt)
{
    uint32 left = rt->gcLockedThings;
    for (JSGCArena *a = rt->gcArenas; a && left; a = a->next) {
        for (uint32 i = 0; i < a->count && left; i++) {
            uint8 *flagp = &a->flags[i];
            if (*flagp & GCF_LOCKMASK) {
                left--;
                if (!(*flagp & GCF_MARK))
                    js_MarkGCThing(rt, GC_ARENA_THING(a, i));
            }
        }
    }
}

static void gc_mark(JSRuntime *rt)
{
    rt->gcNumber++;
    rt->atomState.markedAtoms = 0;
    PR_HashTableEnumerateEntries(rt->gcRootsHash, gc_root_marker, rt);
    /* A locked thing is a root: what it reaches must stay alive with it. */
    gc_mark_locked(rt);
    if (rt->gcKeepAtoms)
        js_MarkAllAtoms(&rt->atomState, js_MarkGCThing);
    else
        js_MarkPinnedAtoms(&rt->atomState, js_MarkGCThing);
    JSContext *acx, *iter = NULL;
    while ((acx = js_ContextIterator(rt, &iter)) != NULL) {
        if (acx->fp)
            gc_mark_stack(rt, acx);
        js_MarkGCThing(rt, acx->globalObject);
        js_MarkGCThing(rt, acx->stringThis);
        for (uintn i = 0; i < GCX_NTYPES; i++)
            js_MarkGCThing(rt, acx->newborn[i]);
        for (JSValueVector *held = acx->heldVectors; held; held = held->down) {
            for (uint32 i = 0; i < held->length; i++)
                GC_MARK_VALUE(rt, held->vector[i]);
        }
    }
    gc_rescan_marked(rt);
    gc_mark_watch_points(rt);
}

/* Flag bytes are read four at a time where runs of them are alike: a word
 * holding the same byte four times. */
#define GC_FLAGS_WORD(f) (0x01010101u * (uint8)(f))

static inline uint32 gc_flags_word(const uint8 *flags, uint32 i)
{
    uint32 word;
    memcpy(&word, flags + i, sizeof word);
    return word;
}

/* How many of the first n flag bytes, from the first, are f. */
static uint32 gc_count_of(const uint8 *flags, uint32 n, uint8 f)
{
    uint32 i = 0;
    while (i + 4 <= n && gc_flags_word(flags, i) == GC_FLAGS_WORD(f))
        i += 4;
    while (i < n && flags[i] == f)
        i++;
    return i;
}

/*
 * Rebuilds the free list from the flag bytes (free things have exactly
 * GCF_FINAL), in address order within each arena, and gives wholly free
 * arenas back.
 */
static void gc_rebuild_free_list(JSRuntime *rt)
{
    JSGCThing **tailp = &rt->gcFreeList;
    JSGCArena **ap = &rt->gcArenas, *last = NULL;
    while (JSGCArena *a = *ap) {
        if (gc_count_of(a->flags, a->count, GCF_FINAL) == a->count) {
            *ap = a->next;
            gc_release_arena(rt, a);
            continue;
        }
        for (uint32 i = 0; i < a->count; i++) {
            uint8 *flagp = &a->flags[i];
            if (*flagp == GCF_FINAL) {
                JSGCThing *thing = (JSGCThing *)GC_ARENA_THING(a, i);
                thing->flagp = flagp;
                *tailp = thing;
                tailp = &thing->next;
            }
        }
        last = a;
        ap = &a->next;
    }
    *tailp = NULL;
    rt->gcArenaLast = last;
}

/*
 * The sweep's reach: the things that were in the heap when it began.  A
 * finalizer that allocates takes things after them (the free list is
 * emptied first), which live on to the next collection.
 */
typedef struct GCSweepEnd {
    JSGCArena *arena;       /* the newest arena when the sweep began */
    uint32 count;           /* its things then */
} GCSweepEnd;

/* How many of an arena's things the sweep reaches. */
static inline uint32 gc_swept_count(const JSGCArena *a, const GCSweepEnd &end)
{
    return a == end.arena ? end.count : a->count;
}

/* Walks the things the sweep reaches, arena by arena, oldest first. */
template <typename Visit>
static void gc_walk_swept(JSRuntime *rt, const GCSweepEnd &end, Visit visit)
{
    for (JSGCArena *a = rt->gcArenas; a; a = a->next) {
        uint32 count = gc_swept_count(a, end);
        for (uint32 i = 0; i < count; i++)
            visit(GC_ARENA_THING(a, i), &a->flags[i]);
        if (a == end.arena)
            break;
    }
}

/* A dead string or object: its finalizer runs with the free bit set, as
 * a mark of a thing going, then the flag byte says free. */
static void gc_finalize_thing(JSContext *cx, void *thing, uint8 *flagp)
{
    uintn type = *flagp & GCF_TYPEMASK;
    *flagp |= GCF_FINAL;
    if (type == GCX_OBJECT)
        js_FinalizeObject(cx, (JSObject *)thing);
    else
        js_StringFinalizer(cx, (JSString *)thing);
    *flagp = GCF_FINAL;
}

/* An unmarked thing the sweep may free: not free already, not locked. */
static inline JSBool gc_is_dead(uintn flags)
{
    return flags < GCF_FINAL && !(flags & GCF_MARK);
}

/* A for-in iterator left early ends its object's enumeration state when it
 * is finalized, which needs the object still whole: when both die in one
 * collection, the dead iterators go first. */
static uint32 gc_finalize_dead_iterators(JSContext *cx, const GCSweepEnd &end)
{
    uint32 freed = 0;
    gc_walk_swept(cx->runtime, end, [cx, &freed](void *thing, uint8 *flagp) {
        if (!gc_is_dead(*flagp) || (*flagp & GCF_TYPEMASK) != GCX_OBJECT)
            return;
        JSObject *obj = (JSObject *)thing;
        if (obj->map && obj->slots && OBJ_GET_CLASS(obj) == &js_PropertyIteratorClass) {
            gc_finalize_thing(cx, thing, flagp);
            freed++;
        }
    });
    return freed;
}

/* One thing of the sweep: its mark cleared, or, dead, finalized and its
 * flag byte saying free; answers 1 when it was freed. */
static inline uint32 gc_sweep_thing(JSContext *cx, JSGCArena *a, uint32 i, JSBool keepAtoms)
{
    uint8 *flagp = &a->flags[i];
    uintn flags = *flagp;
    if (flags & GCF_MARK) {
        *flagp = (uint8)(flags & ~GCF_MARK);
        return 0;
    }
    if (flags >= GCF_FINAL)
        return 0;
    void *thing = GC_ARENA_THING(a, i);
    if ((flags & GCF_TYPEMASK) == GCX_DOUBLE) {
        *flagp = GCF_FINAL;
        return 1;
    }
    /* An atom's string lives with the atom, which every atom does. */
    if ((flags & GCF_TYPEMASK) == GCX_STRING && keepAtoms &&
        (((JSString *)thing)->flags & JSSTRING_ATOMIZED))
        return 0;
    gc_finalize_thing(cx, thing, flagp);
    return 1;
}

/* The sweep of an arena's first n things, four at a time where they are
 * dead numbers or free already; answers how many it freed. */
static uint32 gc_sweep_arena(JSContext *cx, JSGCArena *a, uint32 n, JSBool keepAtoms)
{
    uint32 freed = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32 word = gc_flags_word(a->flags, i);
        if (word == GC_FLAGS_WORD(GCX_DOUBLE)) {
            const uint32 free4 = GC_FLAGS_WORD(GCF_FINAL);
            memcpy(a->flags + i, &free4, sizeof free4);
            freed += 4;
        } else if (word != GC_FLAGS_WORD(GCF_FINAL)) {
            for (uint32 j = i; j < i + 4; j++)
                freed += gc_sweep_thing(cx, a, j, keepAtoms);
        }
    }
    for (; i < n; i++)
        freed += gc_sweep_thing(cx, a, i, keepAtoms);
    return freed;
}

/*
 * Clears the marks and finalizes the dead, in address order, then rebuilds
 * the free list.  A dead thing's memory stays as its finalizer left it
 * until every finalizer has run.  A number needs no finalizer: its thing
 * joins the free list, which writes over it.
 */
static void gc_sweep(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    GCSweepEnd end = {rt->gcArenaLast, rt->gcArenaLast ? rt->gcArenaLast->count : 0};
    rt->gcFreeList = NULL;
    uint32 freed = rt->gcIterators ? gc_finalize_dead_iterators(cx, end) : 0;
    JSBool keepAtoms = rt->gcKeepAtoms != 0;
    for (JSGCArena *a = rt->gcArenas; a; a = a->next) {
        freed += gc_sweep_arena(cx, a, gc_swept_count(a, end), keepAtoms);
        if (a == end.arena)
            break;
    }
    rt->gcBytes -= freed * (GC_THING_SIZE + 1);
    gc_rebuild_free_list(rt);
}

/* The runtime's end: no lock holds a thing any more, a sticky count
 * neither. */
static void gc_unlock_all(JSRuntime *rt)
{
    gc_walk_things(rt, [](void *, uint8 *flagp) {
        if (!(*flagp & GCF_FINAL))
            *flagp &= ~GCF_LOCKMASK;
    });
    rt->gcLockedThings = 0;
}

void js_GC(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;

    if (rt->gcCallback && !rt->gcCallback(cx, JSGC_BEGIN))
        return;
    if (!rt->gcPoke)
        return;
    rt->gcPoke = JS_FALSE;
    if (++rt->gcLevel > 1)
        return;

    js_ClearPropertyCache(cx);
    memset(rt->classAtoms, 0, sizeof rt->classAtoms);  /* atoms may be swept */
    memset(rt->classAtomMemos, 0, sizeof rt->classAtomMemos);
    rt->slotlessProtos[0] = rt->slotlessProtos[1] = NULL;
    memset(rt->slotlessNames, 0, sizeof rt->slotlessNames);
    memset(rt->intStrings, 0, sizeof rt->intStrings);
    memset(rt->pieceStrings, 0, sizeof rt->pieceStrings);
    if (rt->gcFinishing)
        gc_unlock_all(rt);
    uint32 before = rt->gcBytes;
    do {
        gc_mark(rt);
        js_SweepWatchPoints(cx);
        if (!rt->gcKeepAtoms) {
            js_SweepUnmarkedAtoms(&rt->atomState);
            if (rt->atomState.table)
                rt->gcAtomsAfterSweep = rt->atomState.table->nentries;
        }
        gc_sweep(cx);
        if (rt->gcLevel > 1) {
            rt->gcLevel = 1;
            continue;
        }
        break;
    } while (JS_TRUE);

    rt->gcLevel = 0;
    rt->gcLastBytes = rt->gcBytes;
    gc_estimate_malloc_live(rt, before);
    gc_set_trigger(rt);
    if (rt->gcCallback)
        rt->gcCallback(cx, JSGC_END);
}

void js_SweepAtomsIfGrown(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    JSHashTable *table = rt->atomState.table;
    if (rt->gcKeepAtoms || rt->gcLevel || !table)
        return;
    if (table->nentries <= 2 * rt->gcAtomsAfterSweep + GC_ATOM_SWEEP_FLOOR)
        return;
    rt->gcPoke = JS_TRUE;
    js_GC(cx);
}

void js_ForceGC(JSContext *cx)
{
    for (uintn i = 0; i < GCX_NTYPES; i++)
        cx->newborn[i] = NULL;
    cx->runtime->gcPoke = JS_TRUE;
    js_GC(cx);
    PR_ArenaFinish();
}

static uint8 *gc_lock_flags(JSContext *cx, void *thing)
{
    return js_GetGCThingFlags(cx->runtime, thing);
}

JSBool js_LockGCThing(JSContext *cx, void *thing)
{
    if (!thing)
        return JS_TRUE;
    uint8 *flagp = gc_lock_flags(cx, thing);
    if (!flagp)
        return JS_FALSE;
    if (!(*flagp & GCF_LOCKMASK))
        cx->runtime->gcLockedThings++;
    if ((*flagp & GCF_LOCKMASK) != GCF_LOCKMASK)
        *flagp += GCF_LOCKBIT;
    return JS_TRUE;
}

JSBool js_UnlockGCThing(JSContext *cx, void *thing)
{
    if (!thing)
        return JS_TRUE;
    uint8 *flagp = gc_lock_flags(cx, thing);
    if (!flagp)
        return JS_FALSE;
    uintn lock = *flagp & GCF_LOCKMASK;
    if (lock != GCF_LOCKMASK && lock != 0) {
        *flagp -= GCF_LOCKBIT;
        if (lock == GCF_LOCKBIT)
            cx->runtime->gcLockedThings--;
    }
    return JS_TRUE;
}
