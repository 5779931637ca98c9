/*
 * jsgc.h: the mark-and-sweep collector of the script heap.
 *
 * Objects, strings and doubles are 8-byte things in arenas of
 * GC_ARENA_SIZE bytes aligned to their size, carved from chunks of C heap:
 * an arena holds its header, a flag byte per thing and then the things, so
 * a thing's arena is its address rounded down and its flag byte is found
 * from its index, once the runtime's arena map says the arena is one of
 * its own (any other address has no flags).  Everything
 * reachable must come from the roots, the locked things, the contexts'
 * stacks and frames, the pinned atoms, the global objects and the newborn
 * things: the machine stack is not scanned.  A collection runs only when a
 * write since the last one may have freed something (the collect-needed
 * flag), never nested: a request during a collection repeats it once.
 *
 * Marking never recurses along the heap: a marked object whose children
 * are not yet marked is on the runtime's mark stack (grown on the C heap)
 * or, when the stack could not grow, the overflow flag is set and the
 * arenas are rescanned for marked objects until a rescan overflows
 * nothing.  So when marking ends, every marked object's children are
 * marked, whatever the heap's shape, in constant native stack.  Watch
 * points are no roots: their ids and handlers are marked while the
 * watched object is.  A runtime's end finalizes every thing, locked ones
 * included.
 */
#ifndef ECMAVM16_JSGC_H
#define ECMAVM16_JSGC_H

#include "jsprvtd.h"
#include "jscntxt.h"

/* Thing types (flag bits 0-1). */
#define GCX_OBJECT 0
#define GCX_STRING 1
#define GCX_DOUBLE 2
#define GCX_NTYPES 3

/* Flag byte: type, mark, free, and a lock count in bits 4-7 (15 sticks). */
#define GCF_TYPEMASK 0x03
#define GCF_MARK 0x04
#define GCF_FINAL 0x08
#define GCF_LOCKBIT 0x10
#define GCF_LOCKMASK 0xF0
#define GCF_LOCK GCF_LOCKBIT  /* allocation flag: the thing starts locked once */

#define GC_THING_SIZE 8
#define GC_ARENA_SIZE 4096
#define GC_ARENA_SHIFT 12
#define GC_ARENA_THINGS 453

/* An arena in use: its things are handed out from the front. */
typedef struct JSGCChunk JSGCChunk;
typedef struct JSGCArena JSGCArena;
struct JSGCArena {
    JSGCArena *next;        /* the runtime's arenas, oldest first (or its free ones) */
    JSGCChunk *chunk;       /* the C heap block it lies in, given back when all
                               of its arenas are free */
    uint32 count;           /* things handed out so far: the walks stop there */
    uint8 flags[GC_ARENA_THINGS];
};

/* A block of C heap holding arenas: its record at the front. */
struct JSGCChunk {
    JSGCChunk *next;        /* the runtime's chunks */
    uint32 used;            /* its arenas in use */
};

#define GC_ARENA_THINGS_OFFSET ((sizeof(JSGCArena) + GC_THING_SIZE - 1) & ~(GC_THING_SIZE - 1))
#define GC_ARENA_THING(a, i) \
    ((void *)((prword)(a) + GC_ARENA_THINGS_OFFSET + (prword)(i) * GC_THING_SIZE))
static_assert(GC_ARENA_THINGS_OFFSET + GC_ARENA_THINGS * GC_THING_SIZE <= GC_ARENA_SIZE,
              "an arena's header, flags and things fill it");
static_assert(1 << GC_ARENA_SHIFT == GC_ARENA_SIZE, "arenas are found by their address");

/* The allocator also collects once things have taken this many bytes of C
 * heap (strings' characters, objects' slots and scopes) since the last
 * collection, since the heap byte count does not see them; for a large live
 * heap, once they have taken as much as the last collection left live,
 * things and their C heap together: each collection then marks no more than
 * was allocated since the one before, so building a million properties or
 * elements collects a logarithmic number of times and the collections' work
 * stays proportional to the building's. */
#define GC_MALLOC_TRIGGER (4u << 20)

/* A free thing: the next free thing and the address of its own flag byte. */
typedef struct JSGCThing JSGCThing;
struct JSGCThing {
    JSGCThing *next;
    uint8 *flagp;
};

/*
 * The allocator's fast path, which never collects: the head of the free
 * list, else the next thing of the newest arena while the heap is below its
 * next collection; null when only js_AllocGCThing's full path can give a
 * thing.  The caller sets the flag byte and counts the thing in gcBytes.
 */
static inline JSGCThing *js_TakeGCThing(JSRuntime *rt, uint8 **flagpp)
{
    if (rt->gcStress || rt->gcMallocBytes >= rt->gcMallocTrigger)
        return NULL;
    JSGCThing *thing = rt->gcFreeList;
    if (thing) {
        rt->gcFreeList = thing->next;
        *flagpp = thing->flagp;
        return thing;
    }
    JSGCArena *a = rt->gcArenaLast;
    if (rt->gcBytes >= rt->gcTriggerBytes || rt->gcBytes >= rt->gcMaxBytes || !a ||
        a->count == GC_ARENA_THINGS)
        return NULL;
    uint32 i = a->count++;
    *flagpp = &a->flags[i];
    return (JSGCThing *)GC_ARENA_THING(a, i);
}

JSBool js_InitGC(JSRuntime *rt, uint32 maxbytes);
void js_FinishGC(JSRuntime *rt);
JSBool js_AddRoot(JSContext *cx, void *rp, const char *name);
JSBool js_RemoveRoot(JSContext *cx, void *rp);
JS_FRIEND_API(void *) js_AllocGCThing(JSContext *cx, uintn flags);
JSBool js_LockGCThing(JSContext *cx, void *thing);
JSBool js_UnlockGCThing(JSContext *cx, void *thing);
JS_FRIEND_API(uint8 *) js_GetGCThingFlags(JSRuntime *rt, void *thing);
JS_FRIEND_API(void) js_MarkGCThing(JSRuntime *rt, void *thing);
void js_MarkAtom(JSRuntime *rt, JSAtom *atom);
void js_MarkScript(JSRuntime *rt, JSScript *script);
JS_FRIEND_API(void) js_GC(JSContext *cx);
JS_FRIEND_API(void) js_ForceGC(JSContext *cx);
/* Caps the mark stack at limit entries (0: as far as memory goes), so that
 * tests reach the overflow rescan; only between collections. */
JS_FRIEND_API(void) js_SetGCMarkStackLimit(JSRuntime *rt, uint32 limit);

/*
 * Collections made for an allocation keep every atom (their caller may hold
 * atoms nothing marks yet), so the atoms of code that comes and goes (eval,
 * the Function constructor) pile up between the embedding's collections.
 * Called where such code was just compiled or destroyed and no C caller
 * keeps atoms, this collects, sweeping atoms, once the table holds more
 * than twice what the last sweeping collection left and GC_ATOM_SWEEP_FLOOR
 * more, so the table stays proportional to the atoms in use.
 */
#define GC_ATOM_SWEEP_FLOOR 4096
JS_FRIEND_API(void) js_SweepAtomsIfGrown(JSContext *cx);

/* Marks a value when it points at a thing. */
#define GC_MARK_VALUE(rt, v) \
    ((JSVAL_IS_GCTHING(v) && (v) != JSVAL_NULL) ? js_MarkGCThing(rt, JSVAL_TO_GCTHING(v)) \
                                                : (void)0)

#endif
