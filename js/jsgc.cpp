/*
 * jsgc.cpp: allocation, roots, locks and the mark-and-sweep collection of
 * the script heap.
 */
#include "jsgc.h"

#include <stdlib.h>

#include <algorithm>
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

typedef void (*GCFinalizeOp)(JSContext *cx, void *thing);

/*
 * The allocator collects before it takes new arenas once the heap has grown
 * to twice what the last collection left (and at least this many bytes), so
 * a script that makes garbage reuses its things instead of growing the heap
 * without bound, and the work of the collections stays proportional to the
 * live data.
 */
#define GC_TRIGGER_FLOOR (256u << 10)

static GCFinalizeOp gc_finalizers[GCX_NTYPES];

static PRHashNumber gc_hash_root(const void *key)
{
    return (PRHashNumber)(prword)key >> 2;
}

JSBool js_InitGC(JSRuntime *rt, uint32 maxbytes)
{
    if (!gc_finalizers[GCX_OBJECT]) {
        gc_finalizers[GCX_OBJECT] = (GCFinalizeOp)js_FinalizeObject;
        gc_finalizers[GCX_STRING] = (GCFinalizeOp)js_StringFinalizer;
        gc_finalizers[GCX_DOUBLE] = (GCFinalizeOp)js_FinalizeNumber;
    }
    PR_InitArenaPool(&rt->gcArenaPool, "gc-arena", GC_ARENA_SIZE, GC_THING_SIZE);
    PR_InitArenaPool(&rt->gcFlagsPool, "gc-flags", GC_FLAGS_SIZE, 1);
    rt->gcRootsHash = PR_NewHashTable(256, gc_hash_root, PR_CompareValues, PR_CompareValues,
                                      NULL, NULL);
    if (!rt->gcRootsHash)
        return JS_FALSE;
    rt->gcMaxBytes = maxbytes;
    rt->gcTriggerBytes = GC_TRIGGER_FLOOR;
    rt->gcMallocTrigger = GC_MALLOC_TRIGGER;
    /* The stress switch is a debugging aid read from the process itself. */
    const char *stress = getenv("JS_GC_STRESS");
    rt->gcStress = stress ? (uint16)atoi(stress) : 0;
    return JS_TRUE;
}

/*
 * The arenas where the last linear lookup found a thing and its flag byte,
 * with the positions of their first thing and first byte: things looked up
 * outside a collection (locked strings, the sources of regular
 * expressions) mostly lie where the one before did.  Between collections
 * arenas only join the ends of their pools, which moves no position, so the
 * memo holds until an arena leaves a pool.
 */
static struct GCFlagMemo {
    JSRuntime *rt;      /* the runtime of the arenas, null when none */
    PRArena *things;
    uint32 thingsFirst;
    PRArena *flags;
    uint32 flagsFirst;
} gc_flag_memo;

static void gc_forget_flag_memo()
{
    gc_flag_memo = {};
}

void js_FinishGC(JSRuntime *rt)
{
    rt_free(rt->gcMarkStack);
    rt->gcMarkStack = NULL;
    rt->gcMarkStackLength = rt->gcMarkStackCapacity = 0;
    gc_forget_flag_memo();
    PR_FinishArenaPool(&rt->gcArenaPool);
    PR_FinishArenaPool(&rt->gcFlagsPool);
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

static void gc_arena_give_back(PRArenaPool *pool, void *p)
{
    gc_forget_flag_memo();
    PRArena *a = pool->current;
    if ((prword)p >= a->base && (prword)p < a->avail)
        a->avail = (prword)p;
    else
        PR_ArenaRelease(pool, (char *)p);
}

/* The next growth collection: when the heap has doubled again. */
static void gc_set_trigger(JSRuntime *rt)
{
    rt->gcMallocBytes = 0;
    uint32 scaled = rt->gcBytes <= 0xFFFFFFFFu / GC_MALLOC_HEAP_FACTOR
                        ? rt->gcBytes * GC_MALLOC_HEAP_FACTOR : 0xFFFFFFFFu;
    rt->gcMallocTrigger = scaled > GC_MALLOC_TRIGGER ? scaled : GC_MALLOC_TRIGGER;
    uint32 grow = rt->gcBytes > GC_TRIGGER_FLOOR ? rt->gcBytes : GC_TRIGGER_FLOOR;
    rt->gcTriggerBytes = rt->gcBytes + grow < rt->gcBytes ? 0xFFFFFFFFu : rt->gcBytes + grow;
}

void *js_AllocGCThing(JSContext *cx, uintn flags)
{
    JSRuntime *rt = cx->runtime;
    JSGCThing *thing = NULL;
    uint8 *flagp = NULL;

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
    for (JSBool triedGC = JS_FALSE;;) {
        if (rt->gcFreeList) {
            thing = rt->gcFreeList;
            rt->gcFreeList = thing->next;
            flagp = thing->flagp;
            break;
        }
        if (rt->gcBytes < rt->gcMaxBytes) {
            thing = (JSGCThing *)PR_ARENA_ALLOCATE(&rt->gcArenaPool, GC_THING_SIZE);
            if (thing) {
                flagp = (uint8 *)PR_ARENA_ALLOCATE(&rt->gcFlagsPool, 1);
                if (flagp)
                    break;
                gc_arena_give_back(&rt->gcArenaPool, thing);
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
    *flagp = (uint8)flags;
    if (flags & GCF_LOCKMASK)
        rt->gcLockedThings++;
    rt->gcBytes += GC_THING_SIZE + 1;
    cx->newborn[flags & GCF_TYPEMASK] = thing;
    thing->next = NULL;
    thing->flagp = NULL;
    return thing;
}

static uint8 *gc_find_flags_memo(JSRuntime *rt, prword p)
{
    const GCFlagMemo *m = &gc_flag_memo;
    if (m->rt != rt || p < m->things->base || p >= m->things->avail)
        return NULL;
    uint32 index = m->thingsFirst + (p - m->things->base) / GC_THING_SIZE;
    if (index < m->flagsFirst || index - m->flagsFirst >= m->flags->avail - m->flags->base)
        return NULL;
    return (uint8 *)(m->flags->base + (index - m->flagsFirst));
}

/* The linear lookup: the position of the thing counted arena by arena. */
static uint8 *gc_find_flags_linear(JSRuntime *rt, prword p)
{
    if (uint8 *flagp = gc_find_flags_memo(rt, p))
        return flagp;
    uint32 index = 0;
    PRArena *ta;
    for (ta = rt->gcArenaPool.first.next; ta; ta = ta->next) {
        if (p >= ta->base && p < ta->avail)
            break;
        index += (ta->avail - ta->base) / GC_THING_SIZE;
    }
    if (!ta)
        return NULL;
    uint32 thingsFirst = index;
    index += (p - ta->base) / GC_THING_SIZE;
    uint32 flagsFirst = 0;
    for (PRArena *fa = rt->gcFlagsPool.first.next; fa; fa = fa->next) {
        uint32 n = fa->avail - fa->base;
        if (index - flagsFirst < n) {
            gc_flag_memo = {rt, ta, thingsFirst, fa, flagsFirst};
            return (uint8 *)(fa->base + (index - flagsFirst));
        }
        flagsFirst += n;
    }
    return NULL;
}

/*
 * While a collection marks, the arenas do not change, so a table of them
 * finds a thing's flag byte by binary search: the thing arenas sorted by
 * address with the position of their first thing, the flag arenas in pool
 * order with the position of their first byte.  Without memory for the
 * table the lookup stays linear.
 */
typedef struct GCArenaSpan {
    prword base;
    prword avail;
    uint32 first;   /* position of the arena's first thing or flag byte */
} GCArenaSpan;

static struct GCFlagIndex {
    JSRuntime *rt;          /* the runtime being marked, null when none */
    GCArenaSpan *things;    /* sorted by base */
    uint32 nthings;
    GCArenaSpan *flags;     /* in pool order, so sorted by first */
    uint32 nflags;
    const GCArenaSpan *lastThings;  /* the spans of the last lookup: things */
    const GCArenaSpan *lastFlags;   /* reached from one another lie close */
} gc_index;

static uint32 gc_count_arenas(PRArenaPool *pool)
{
    uint32 n = 0;
    for (PRArena *a = pool->first.next; a; a = a->next)
        n++;
    return n;
}

static void gc_fill_spans(PRArenaPool *pool, GCArenaSpan *spans, uint32 unit)
{
    uint32 first = 0;
    for (PRArena *a = pool->first.next; a; a = a->next, spans++) {
        spans->base = a->base;
        spans->avail = a->avail;
        spans->first = first;
        first += (a->avail - a->base) / unit;
    }
}

static void gc_build_index(JSRuntime *rt)
{
    uint32 nthings = gc_count_arenas(&rt->gcArenaPool);
    uint32 nflags = gc_count_arenas(&rt->gcFlagsPool);
    GCArenaSpan *spans = (GCArenaSpan *)rt_malloc((nthings + nflags + 1) * sizeof(GCArenaSpan));
    if (!spans)
        return;
    gc_fill_spans(&rt->gcArenaPool, spans, GC_THING_SIZE);
    gc_fill_spans(&rt->gcFlagsPool, spans + nthings, 1);
    std::sort(spans, spans + nthings,
              [](const GCArenaSpan &a, const GCArenaSpan &b) { return a.base < b.base; });
    gc_index = {rt, spans, nthings, spans + nthings, nflags, NULL, NULL};
}

static void gc_drop_index()
{
    rt_free(gc_index.things);
    gc_index = {};
}

static uint8 *gc_find_flags_indexed(prword p)
{
    const GCArenaSpan *lt = gc_index.lastThings, *lf = gc_index.lastFlags;
    if (lt && p >= lt->base && p < lt->avail) {
        uint32 index = lt->first + (p - lt->base) / GC_THING_SIZE;
        if (index >= lf->first && index - lf->first < lf->avail - lf->base)
            return (uint8 *)(lf->base + (index - lf->first));
    }
    const GCArenaSpan *things = gc_index.things, *end = things + gc_index.nthings;
    const GCArenaSpan *t = std::upper_bound(things, end, p,
        [](prword v, const GCArenaSpan &s) { return v < s.base; });
    if (t == things || p >= (--t)->avail)
        return NULL;
    uint32 index = t->first + (p - t->base) / GC_THING_SIZE;
    const GCArenaSpan *flags = gc_index.flags;
    const GCArenaSpan *f = std::upper_bound(flags, flags + gc_index.nflags, index,
        [](uint32 v, const GCArenaSpan &s) { return v < s.first; });
    if (f == flags)
        return NULL;
    --f;
    gc_index.lastThings = t;
    gc_index.lastFlags = f;
    index -= f->first;
    return index < f->avail - f->base ? (uint8 *)(f->base + index) : NULL;
}

uint8 *js_GetGCThingFlags(JSRuntime *rt, void *thing)
{
    prword p = (prword)thing;
    if (gc_index.rt == rt)
        return gc_find_flags_indexed(p);
    return gc_find_flags_linear(rt, p);
}

/*
 * Walks every thing with its flag byte, in position order: the k-th thing
 * of the thing arenas owns the k-th byte of the flag arenas.
 */
template <typename Visit>
static void gc_walk_things(JSRuntime *rt, Visit visit)
{
    PRArena *fa = rt->gcFlagsPool.first.next;
    prword fp = fa ? fa->base : 0;
    for (PRArena *ta = rt->gcArenaPool.first.next; ta; ta = ta->next) {
        prword tp = ta->base;
        while (tp < ta->avail) {
            while (fa && fp >= fa->avail) {
                fa = fa->next;
                fp = fa ? fa->base : 0;
            }
            if (!fa)
                return;
            /* The run of things whose flags lie in this flag arena. */
            uint32 n = (uint32)((ta->avail - tp) / GC_THING_SIZE);
            if (n > fa->avail - fp)
                n = (uint32)(fa->avail - fp);
            for (uint32 i = 0; i < n; i++)
                visit((void *)(tp + i * GC_THING_SIZE), (uint8 *)(fp + i));
            tp += n * GC_THING_SIZE;
            fp += n;
        }
    }
}

void js_MarkAtom(JSRuntime *rt, JSAtom *atom)
{
    if (!atom || (atom->flags & ATOM_MARK))
        return;
    atom->flags |= ATOM_MARK;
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

/* Marks what an object refers to: its private data's atoms and scripts,
 * its properties' names and its slots.  Objects among them are pushed, not
 * scanned here. */
static void gc_mark_object(JSRuntime *rt, JSObject *obj)
{
    JSObjectMap *map = obj->map;
    uint32 nslots = map->freeslot;
    if (MAP_IS_SCOPE(map)) {
        JSScope *scope = (JSScope *)map;
        gc_mark_object_private(rt, obj);
        for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
            for (JSSymbol *sym = sprop->symbols; sym; sym = sym->next) {
                if (JSID_IS_ATOM(sym_id(sym)))
                    js_MarkAtom(rt, JSID_TO_ATOM(sym_id(sym)));
            }
        }
        if (scope->object != obj)
            nslots = JS_INITIAL_NSLOTS;
    }
    for (uint32 i = 0; i < nslots; i++) {
        jsval v = obj->slots[i];
        GC_MARK_VALUE(rt, v);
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

static void gc_drain_mark_stack(JSRuntime *rt)
{
    rt->gcMarkDraining = JS_TRUE;
    while (rt->gcMarkStackLength != 0)
        gc_mark_object(rt, rt->gcMarkStack[--rt->gcMarkStackLength]);
    rt->gcMarkDraining = JS_FALSE;
}

void js_MarkGCThing(JSRuntime *rt, void *thing)
{
    if (!thing)
        return;
    uint8 *flagp = js_GetGCThingFlags(rt, thing);
    if (!flagp || *flagp == GCF_FINAL || (*flagp & GCF_MARK))
        return;
    *flagp |= GCF_MARK;
    if ((*flagp & GCF_TYPEMASK) != GCX_OBJECT)
        return;
    JSObject *obj = (JSObject *)thing;
    if (!obj->map || !obj->slots)
        return;
    gc_push_object(rt, obj);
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
    PRArena *fa = rt->gcFlagsPool.first.next;
    prword fp = fa ? fa->base : 0;
    for (PRArena *ta = rt->gcArenaPool.first.next; ta && left; ta = ta->next) {
        for (prword tp = ta->base; tp < ta->avail && left; tp += GC_THING_SIZE) {
            while (fa && fp >= fa->avail) {
                fa = fa->next;
                fp = fa ? fa->base : 0;
            }
            if (!fa)
                return;
            uint8 *flagp = (uint8 *)fp++;
            if (*flagp & GCF_LOCKMASK) {
                left--;
                if (!(*flagp & GCF_MARK))
                    js_MarkGCThing(rt, (void *)tp);
            }
        }
    }
}

static void gc_mark(JSRuntime *rt)
{
    rt->gcNumber++;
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

/* Dead things waiting for their finalizers, in the temp pool: blocks of
 * records, in the order the sweep found them. */
typedef struct GCFinalRecord {
    void *thing;
    uint8 *flagp;
} GCFinalRecord;

#define GC_FINAL_BLOCK_RECORDS 256

typedef struct GCFinalBlock GCFinalBlock;
struct GCFinalBlock {
    GCFinalBlock *next;
    uint32 count;
    GCFinalRecord records[GC_FINAL_BLOCK_RECORDS];
};

static void gc_unlink_arena(PRArenaPool *pool, PRArena **ap)
{
    gc_forget_flag_memo();
    PRArena *a = *ap;
    *ap = a->next;
    if (pool->current == a)
        pool->current = &pool->first;
    rt_free(a);
}

/*
 * Rebuilds the free list from the flag bytes (free things have exactly
 * GCF_FINAL) and gives wholly free arenas back to the C heap: a thing arena
 * goes together with the one flag arena that holds exactly its flags, so
 * that things and flags stay paired by position.
 */
static void gc_rebuild_free_list(JSRuntime *rt)
{
    JSGCThing **tailp = &rt->gcFreeList;
    PRArena **tap = &rt->gcArenaPool.first.next;
    PRArena **fap = &rt->gcFlagsPool.first.next;
    prword fp = *fap ? (*fap)->base : 0;
    PRArena *ta;

    while ((ta = *tap) != NULL) {
        while (*fap && fp >= (*fap)->avail) {
            fap = &(*fap)->next;
            fp = *fap ? (*fap)->base : 0;
        }
        JSGCThing **arenaStart = tailp;
        PRArena **firstFap = fap;
        prword firstFp = fp;
        JSBool allFree = JS_TRUE;
        for (prword tp = ta->base; tp < ta->avail; tp += GC_THING_SIZE) {
            while (*fap && fp >= (*fap)->avail) {
                fap = &(*fap)->next;
                fp = *fap ? (*fap)->base : 0;
            }
            if (!*fap)
                break;
            uint8 *flagp = (uint8 *)fp++;
            if (*flagp == GCF_FINAL) {
                JSGCThing *thing = (JSGCThing *)tp;
                thing->flagp = flagp;
                *tailp = thing;
                tailp = &thing->next;
            } else {
                allFree = JS_FALSE;
            }
        }
        PRArena *fa = *firstFap;
        JSBool wholeFlagArena = ta->avail > ta->base && fa && firstFp == fa->base &&
                                fap == firstFap && fp == fa->avail &&
                                fa->avail - fa->base == (ta->avail - ta->base) / GC_THING_SIZE;
        if (allFree && wholeFlagArena) {
            tailp = arenaStart;
            gc_unlink_arena(&rt->gcArenaPool, tap);
            gc_unlink_arena(&rt->gcFlagsPool, fap);
            fp = *fap ? (*fap)->base : 0;
            continue;
        }
        tap = &ta->next;
    }
    *tailp = NULL;
}

/* A for-in iterator left early ends its object's enumeration state when it
 * is finalized, which needs the object still whole: when both die in one
 * collection, the iterators go first, then everything else. */
static JSBool gc_is_iterator(const GCFinalRecord *rec)
{
    if ((*rec->flagp & GCF_TYPEMASK) != GCX_OBJECT)
        return JS_FALSE;
    JSObject *obj = (JSObject *)rec->thing;
    return obj->map && obj->slots && OBJ_GET_CLASS(obj) == &js_PropertyIteratorClass;
}

/* One pass over the records: with iterators the first of two, finalizing
 * only those, without (the usual case, counted by the runtime) the only
 * one, reading no object to learn its class. */
enum GCFinalPass { GC_FINAL_ITERATORS, GC_FINAL_OTHERS, GC_FINAL_ALL };

static void gc_finalize_records(JSContext *cx, GCFinalBlock *first, GCFinalPass pass)
{
    for (GCFinalBlock *block = first; block; block = block->next) {
        for (uint32 i = 0; i < block->count; i++) {
            GCFinalRecord *rec = &block->records[i];
            if (*rec->flagp == GCF_FINAL ||
                (pass != GC_FINAL_ALL && gc_is_iterator(rec) != (pass == GC_FINAL_ITERATORS)))
                continue;
            GCFinalizeOp finalize = gc_finalizers[*rec->flagp & GCF_TYPEMASK];
            if (finalize) {
                *rec->flagp |= GCF_FINAL;
                finalize(cx, rec->thing);
            }
            *rec->flagp = GCF_FINAL;
        }
    }
}

static void gc_sweep(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    PRArenaPool *pool = &cx->tempPool;
    char *mark = PR_ARENA_MARK(pool);
    GCFinalBlock *first = NULL, *last = NULL;
    JSBool complete = JS_TRUE;
    uint32 recorded = 0, numbers = 0;

    /* A number's finalizer runs no hook: a dead number is finalized where
     * the walk finds it, without a record. */
    gc_walk_things(rt, [&](void *thing, uint8 *flagp) {
        if (*flagp & GCF_MARK) {
            *flagp &= ~GCF_MARK;
            return;
        }
        if (*flagp >= GCF_FINAL)
            return;
        if (gc_finalizers[*flagp & GCF_TYPEMASK] == (GCFinalizeOp)js_FinalizeNumber) {
            *(jsdouble *)thing = js_NaN;  /* the number finalizer, inline */
            *flagp = GCF_FINAL;
            numbers++;
            return;
        }
        if (!complete)
            return;
        if (!last || last->count == GC_FINAL_BLOCK_RECORDS) {
            GCFinalBlock *block = (GCFinalBlock *)PR_ARENA_ALLOCATE(pool, sizeof(GCFinalBlock));
            if (!block) {
                complete = JS_FALSE;
                return;
            }
            block->next = NULL;
            block->count = 0;
            if (last)
                last->next = block;
            else
                first = block;
            last = block;
        }
        GCFinalRecord *rec = &last->records[last->count++];
        rec->thing = thing;
        rec->flagp = flagp;
        recorded++;
    });

    /* Without room for every record no other thing is freed this time; the
     * numbers freed join the free list at the next rebuild. */
    rt->gcBytes -= numbers * (GC_THING_SIZE + 1);
    if (complete) {
        rt->gcBytes -= recorded * (GC_THING_SIZE + 1);
        if (rt->gcIterators) {
            gc_finalize_records(cx, first, GC_FINAL_ITERATORS);
            gc_finalize_records(cx, first, GC_FINAL_OTHERS);
        } else {
            gc_finalize_records(cx, first, GC_FINAL_ALL);
        }
        rt->gcFreeList = NULL;
        gc_rebuild_free_list(rt);
    }
    PR_ARENA_RELEASE(pool, mark);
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
    memset(&rt->callProtoMemo, 0, sizeof rt->callProtoMemo);
    rt->slotlessProtos[0] = rt->slotlessProtos[1] = NULL;
    memset(rt->slotlessNames, 0, sizeof rt->slotlessNames);
    if (rt->gcFinishing)
        gc_unlock_all(rt);
    do {
        gc_build_index(rt);
        gc_mark(rt);
        js_SweepWatchPoints(cx);
        gc_drop_index();
        js_SweepUnmarkedAtoms(&rt->atomState);
        if (!rt->gcKeepAtoms && rt->atomState.table)
            rt->gcAtomsAfterSweep = rt->atomState.table->nentries;
        gc_sweep(cx);
        if (rt->gcLevel > 1) {
            rt->gcLevel = 1;
            continue;
        }
        break;
    } while (JS_TRUE);

    rt->gcLevel = 0;
    rt->gcLastBytes = rt->gcBytes;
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
