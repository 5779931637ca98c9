/*
 * jscntxt.h: the runtime (one engine instance) and its contexts.
 *
 * A JSRuntime is one collected heap, one atom table, one property cache and
 * the circular list of its contexts.  A JSContext is one thread of script
 * execution on a runtime: its version, its three arena pools, its frames,
 * its global object, its error reporter and the per-context state of the
 * standard classes.  The first context of a runtime creates the atom table
 * and the last one destroyed takes it down.  Single-threaded: no locks.
 */
#ifndef ECMAVM16_JSCNTXT_H
#define ECMAVM16_JSCNTXT_H

#include <basert16/prarena.h>
#include <basert16/prhash.h>
#include "jsatom.h"
#include "jsopcode.h"
#include "jspcache.h"

typedef struct JSGCThing JSGCThing;
typedef struct JSGCArena JSGCArena;
typedef struct JSGCChunk JSGCChunk;

/* The Math object's generator state. */
typedef struct JSRandomState {
    uint16 initialized;
    uint64 multiplier;
    uint64 addend;
    uint64 mask;
    uint64 seed;
    jsdouble scale;
} JSRandomState;

/* A class name and its atom (js_FindConstructor). */
typedef struct JSClassAtomEntry {
    const char *name;
    JSAtom *atom;
} JSClassAtomEntry;

#define JS_CLASS_ATOM_ENTRIES 16

/* Freed records of the scope module (properties, symbols, scopes) kept for
 * the next allocation of each kind, up to SCOPE_RECORDS_KEPT of each: they
 * are made and freed by the thousand as objects come and go. */
#define SCOPE_RECORD_KINDS 3
typedef struct JSScopeRecords {
    void *lists[SCOPE_RECORD_KINDS];    /* each record's first word links the next */
    uint16 counts[SCOPE_RECORD_KINDS];
} JSScopeRecords;

/* Freed slot vectors of the sizes objects are made with (JS_INITIAL_NSLOTS
 * slots and up to SLOT_VECTOR_SIZES - 1 more, as a prototype's heirSlots
 * gives them), kept for the next objects made, up to SLOT_VECTORS_KEPT of
 * each size: the objects of one constructor come and go by the thousand
 * with vectors of one size.  An object may go at another size than it was
 * made at (its slots grew), so what one sweep kept and the objects made
 * after it did not take is freed by the next sweep's first finalization:
 * the vectors kept stay those of one sweep. */
#define SLOT_VECTOR_SIZES 8
#define SLOT_VECTORS_KEPT 65535
typedef struct JSSlotVectors {
    void *lists[SLOT_VECTOR_SIZES];     /* each vector's first word links the next */
    uint16 counts[SLOT_VECTOR_SIZES];
    uint32 gcNumber;                    /* the marking pass whose sweep kept them */
} JSSlotVectors;

/* A name a compiled function's object holds no parameter or variable of
 * (js_CallObjectWouldResolve): its Call objects resolve the name only
 * through the prototypes of the function object. */
typedef struct JSSlotlessName {
    JSFunction *fun;
    JSAtom *atom;
} JSSlotlessName;

/* A class's name atom, for the cached search of its prototype that every
 * new object of a class without a given prototype makes (Call objects,
 * String wrappers of a method call's primitive, arrays of match results),
 * and where that search found the prototype last: the scope chain's top
 * object and its property naming the constructor, the constructor and its
 * prototype property.  The values are read from the slots at each use; the
 * properties stay valid until destroyed, which forgets the place (each is
 * marked memoized, so that destroying any other costs no search of the
 * memos).  Forgotten by every collection, which may sweep the atom. */
typedef struct JSClassAtomMemo {
    JSClass *clasp;
    JSAtom *atom;
    JSObject *top;
    JSScopeProperty *ctorProp;
    JSObject *ctor;
    JSScopeProperty *protoProp;
} JSClassAtomMemo;

/* By the class's address in 64-byte steps, the size of a class record: the
 * standard classes, defined one after another, mostly fall apart. */
#define JS_CLASS_ATOM_MEMOS 32
#define JS_CLASS_ATOM_MEMO_INDEX(clasp) (((prword)(clasp) >> 6) & (JS_CLASS_ATOM_MEMOS - 1))

/* The Date class's last answers, since the getters of one date ask about
 * one moment again and again: the calendar of one time (a date's fields
 * are read one call at a time), and the daylight-saving offset at one time
 * in one set-up of the zone (PRMJ_ZoneSetups, never 0 once asked, so the
 * zeroed memo of a new runtime matches no question). */
typedef struct JSDateMemo {
    JSBool calendarKnown;        /* the calendar below holds */
    jsdouble calendarTime;
    int32 year;
    int16 month;
    int16 date;
    uint32 dstZone;
    jsdouble dstTime;
    jsdouble dstOffset;
} JSDateMemo;

/* Group counts below this have a match array layout of their own, and
 * lengths below JS_ELEMENT_LAYOUTS (but 0) a layout of plain arrays. */
#define JS_MATCH_LAYOUTS 16
#define JS_ELEMENT_LAYOUTS 32

#define JS_INT_STRINGS 256
/* Entries of the memo of short piece strings, a power of two, and the
 * longest piece it holds. */
#define JS_PIECE_STRINGS 1024
#define JS_PIECE_MAX 32
#define JS_SLOTLESS_NAME_ENTRIES 256
#define JS_SLOTLESS_NAME_INDEX(fun, id) \
    ((((prword)(fun) >> 3) ^ ((prword)(id) >> 2)) & (JS_SLOTLESS_NAME_ENTRIES - 1))

struct JSRuntime {
    JSGCArena *gcArenas;         /* the arenas in use, oldest first */
    JSGCArena *gcArenaLast;      /* the newest, where new things are carved */
    JSGCArena *gcFreeArenas;     /* arenas of the chunks not in use */
    JSGCChunk *gcChunks;         /* the C heap blocks the arenas lie in */
    JSGCArena ***gcArenaMap;     /* address -> arena in use, in two levels by the
                                    address's top bits, so a thing's flags are
                                    found without a search */
    PRHashTable *gcRootsHash;    /* root address -> name */
    JSGCThing *gcFreeList;
    uint32 gcBytes;              /* 9 per thing in use (thing and flag) */
    uint32 gcLastBytes;          /* gcBytes when the last collection ended */
    uint32 gcMaxBytes;           /* new arenas only below this */
    uint32 gcLevel;              /* 0 idle; counts nested requests */
    uint32 gcNumber;             /* marking passes */
    uint16 gcPoke;               /* collect-needed: something may have died */
    JSGCCallback gcCallback;
    JSAtomState atomState;
    JSRandomState rngState;
    jsdouble *jsNaN;             /* locked doubles made by the Number class */
    jsdouble *jsNegativeInfinity;
    jsdouble *jsPositiveInfinity;
    JSString *emptyString;       /* locked, made by the String class */
    PRCList contextList;
    JSTrapHandler interruptHandler;
    void *interruptHandlerData;
    /* Whether this runtime is counted among those with an interrupt
     * handler, for which the interpreters' dispatch table leads every
     * opcode to the handler's call (kept in step with the handler by
     * js_InterpDispatchChanged). */
    JSBool interpHooked;
    JSNewScriptHook newScriptHook;
    void *newScriptHookData;
    JSDestroyScriptHook destroyScriptHook;
    void *destroyScriptHookData;
    PRCList trapList;
    PRCList watchPointList;
    JSPropertyCache propertyCache;
    uint16 gcStress;             /* non-zero: collect before every allocation */
    uint16 gcKeepAtoms;          /* non-zero: collections keep every atom (C code
                                    holds atoms that nothing marks yet) */
    uint32 gcAtomsAfterSweep;    /* atoms left by the last collection that could
                                    sweep them: the base of js_SweepAtomsIfGrown */
    uint32 gcTriggerBytes;       /* gcBytes at which the allocator collects before
                                    it takes new arenas, so that the heap stays
                                    proportional to the live data */
    uint32 gcMallocTrigger;      /* gcMallocBytes at which the allocator collects
                                    (GC_MALLOC_TRIGGER or more) */
    uint32 gcMallocBytes;        /* bytes taken with js_malloc since the last
                                    collection: memory that things own */
    uint32 gcMallocLive;         /* what the last collection left of the C heap
                                    that things own, estimated: no free is
                                    counted, so what was taken is scaled by the
                                    share of the heap's bytes that lived */
    uint32 gcIterators;          /* for-in iterator objects not yet finalized: while
                                    there are none, the sweep finalizes in one pass */
    uint32 gcLockedThings;       /* things whose lock count is not 0, so that
                                    marking stops looking once it found them */
    JSObject **gcMarkStack;      /* objects marked whose children are not yet:
                                    marking loops over it instead of recursing */
    uint32 gcMarkStackLength;
    uint32 gcMarkStackCapacity;
    uint32 gcMarkStackLimit;     /* 0, or the most entries the stack may grow to
                                    (tests force its overflow with it) */
    uint16 gcMarkOverflow;       /* an object was marked with no room to push it:
                                    the arenas must be rescanned */
    uint16 gcMarkDraining;       /* the mark stack is being emptied: a nested
                                    mark only pushes */
    uint16 gcFinishing;          /* the runtime is being destroyed: its last
                                    collection frees locked things too */
    JSClassAtomEntry classAtoms[JS_CLASS_ATOM_ENTRIES]; /* recent class names */
    JSScopeRecords scopeRecords; /* freed scope records kept for reuse */
    JSSlotVectors slotVectors;   /* freed slot vectors kept for reuse */
    JSObject *slotlessProtos[2]; /* a prototype chain of function objects
                                    known to hold no script's parameters or
                                    variables (Function.prototype, then
                                    Object.prototype), checked link by link
                                    when used; forgotten by every collection */
    JSString *intStrings[JS_INT_STRINGS]; /* the decimal strings of 0 ..
                                    JS_INT_STRINGS - 1 made since the last
                                    collection, given again for the same
                                    number ("x" + i % 10 makes few); forgotten
                                    by every collection, which may free them */
    JSString *pieceStrings[JS_PIECE_STRINGS]; /* short pieces of strings
                                    (matches, groups, split parts) made since
                                    the last collection, by a hash of their
                                    units: a pattern run over many lines makes
                                    the same groups again and again; forgotten
                                    by every collection, which may free them */
    JSSlotlessName slotlessNames[JS_SLOTLESS_NAME_ENTRIES]; /* by (function,
                                    name) hash; forgotten by every
                                    collection, which frees both */
    JSClassAtomMemo classAtomMemos[JS_CLASS_ATOM_MEMOS]; /* by class: every
                                    closure's call asks for the Call prototype,
                                    every match for the Array prototype */
    JSDateMemo dateMemo;
    JSScope *matchLayouts[JS_MATCH_LAYOUTS]; /* the layouts (jsscope.h) of the
                                    match arrays of exec and match, by group
                                    count, made at first use; held until the
                                    last context goes, and by every array
                                    still reading one */
    JSScope *elementLayouts[JS_ELEMENT_LAYOUTS]; /* the same for arrays of
                                    n elements and no other property (a
                                    global match's), by n */
    JSScope *plainLayout;        /* the root of the layouts of plain objects
                                    (jsscope.h), made at first use; held
                                    until the last context goes */
};

/* A part of a string (RegExp statics). */
typedef struct RegExpSpan {
    uint16 length;
    const jschar *chars;
} RegExpSpan;

#define REGEXP_PAREN_SLOTS 9

/* Last match state of regular expressions, per context. */
struct JSRegExpStatics {
    JSString *input;           /* a root named "res->input" */
    JSBool multiline;
    uint16 parenCount;
    uint16 moreLength;
    RegExpSpan parens[REGEXP_PAREN_SLOTS];
    RegExpSpan *moreParens;
    RegExpSpan lastMatch;
    RegExpSpan lastParen;
    RegExpSpan leftContext;
    RegExpSpan rightContext;
    JSString *matched;         /* the string the spans point into; a root named
                                  "res->matched" that keeps it alive */
};

/* State of the toSource walk over sharp objects. */
struct JSSharpObjectMap {
    int32 depth;
    int32 sharpgen;
    JSHashTable *table;
};

/* A resolve hook running for (object, id), on the C stack of the lookup
 * that called it.  While it runs, lookups of the same id on the same
 * object skip the hook: a hook that reads what it is making (a function's
 * prototype made while the global Object is that very function) then finds
 * the property absent there instead of resolving it again without end. */
struct JSResolving {
    JSObject *obj;
    jsid id;
    JSResolving *next;           /* the resolution this one runs inside */
};

/* A compile under way, innermost first.  A report made while it runs (a
 * regular expression literal's error, "script too large") takes the token
 * stream's place, unless a script started since (a case label being
 * evaluated) runs above the frame the compile began under. */
struct JSCompiling {
    struct JSTokenStream *ts;
    JSStackFrame *fp;            /* cx->fp when the compile began */
    JSCompiling *down;
};

struct JSContext {
    PRCList links;               /* place in the runtime's context list */
    int16 interpLevel;           /* interpreter nesting (limit 30) */
    JSVersion version;
    uint8 jsop_eq;               /* opcode emitted for == : 18, or 72 under 1.2 */
    uint8 jsop_ne;               /* opcode emitted for != : 19, or 73 under 1.2 */
    JSRuntime *runtime;
    PRArenaPool stackPool;       /* "stack": interpreter stacks */
    JSStackFrame *fp;            /* running frame, null when no script runs */
    PRArenaPool codePool;        /* "code": bytecode and notes being built */
    PRArenaPool tempPool;        /* "temp": token streams, nodes, lists */
    JSObject *globalObject;
    void *newborn[4];            /* last thing allocated of each type; roots */
    JSValueVector *heldVectors;  /* heap vectors of values natives hold, marked
                                    by the collector (innermost first) */
    JSObject *stringThis;        /* made by the String class at its first use,
                                    marked with the context for its life: the
                                    this of its methods called on a primitive
                                    string without a String object (the string
                                    stays in the call's this slot), with the
                                    prototype and parent that object would have
                                    had */
    JSRegExpStatics regExpStatics;
    JSRegExpMemo *regExpMemo;    /* programs compiled lately (jsregexp.cpp),
                                    null until the first */
    JSSharpObjectMap sharpObjectMap;
    char *lastMessage;           /* copy of the last error message */
    JSBranchCallback branchCallback;
    JSErrorReporter errorReporter;
    void *data;                  /* the host's private pointer */
    void *javaErrors;            /* chain owned by the script-Java bridge */
    JSResolving *resolving;      /* innermost resolve hook running, or null */
    JSCompiling *compiling;      /* innermost compile under way, or null */
    JSBool overRecursed;         /* the last quiet method call (a conversion's)
                                    failed at a recursion limit: the conversion
                                    fails too rather than fall back to a text
                                    cut short */
};

/* The table of hooks the script-Java bridge installs (jsfriend.h). */
extern JSInterpreterHooks *js_InterpreterHooks;

JSContext *js_NewContext(JSRuntime *rt, uint16 stackChunkSize);
void js_DestroyContext(JSContext *cx);
JSContext *js_ContextIterator(JSRuntime *rt, JSContext **iterp);
void js_ReportErrorWithArgs(JSContext *cx, const char *format, va_list ap) JS_COLD;
JS_FRIEND_API(void) js_ReportIsNotDefined(JSContext *cx, const char *name) JS_COLD;
/* Reports "too much recursion" and marks the context over-recursed. */
JS_FRIEND_API(void) js_ReportOverRecursed(JSContext *cx) JS_COLD;

/*
 * The engine's own blocks (slot vectors, id arrays, atom maps, scripts and
 * their notes, buffers): sizes are 32 bits, a block past 65535 bytes being
 * huge memory from the runtime's heap, so that no table the engine grows
 * stops at the old segment size.  Each size counts toward the collector's
 * allocation trigger; a null result has been reported as out of memory.
 * js_realloc of a null block allocates one.  JS_malloc and JS_realloc keep their 16-bit sizes for the embedding.
 */
JS_FRIEND_API(void *) js_malloc(JSContext *cx, size_t nbytes);
JS_FRIEND_API(void *) js_realloc(JSContext *cx, void *p, size_t nbytes);

/*
 * A heap vector of values a native holds across calls that may collect (a
 * sort's elements, too many for the stack's 64 KB arenas): while it is on
 * its context's heldVectors list the collector marks every value in it.
 * js_HoldValueVector makes one of n void values (null after reporting out
 * of memory); js_DropValueVector frees the innermost one.
 */
struct JSValueVector {
    JSValueVector *down;
    jsval *vector;
    uint32 length;
};
JS_FRIEND_API(jsval *) js_HoldValueVector(JSContext *cx, JSValueVector *held, uint32 n);
JS_FRIEND_API(void) js_DropValueVector(JSContext *cx, JSValueVector *held);

/* The lowest machine-stack address a recursion starting at `here` may
 * reach: `budget` bytes below it, but on a runtime thread (whose live stack
 * every switch copies out to a buffer of the thread's stack size) no more
 * than the thread has left less JS_STACK_RESERVE, kept for the calls made at
 * the deepest point (a report, an allocation that may switch threads). */
#define JS_STACK_RESERVE 8192u
prword js_StackLimit(prword here, uint32 budget);

/* Reports fmt with the value's error text (decompiled or its string form)
 * in the first %s. */
void js_ReportValueError(JSContext *cx, const char *format, jsval v) JS_COLD;

/* Versions under which writes to read-only and deletes of permanent
 * properties are errors. */
#define JSVERSION_IS_STRICT_PROP(v) ((v) >= 100 && (v) <= 129)

/* Versions 1 to 129 (as JS_SetVersion takes them): actual argument counts
 * are reflected, `arguments` is read-only outside its frame, and a host
 * constructor may answer a primitive to new. */
#define JSVERSION_IS_1_X(v) ((v) > 0 && (v) < 130)

/* Versions 0 and 130 on, which follow ECMA-262 edition 1 where the older
 * versions' conversions differ: numbers written with a zero before a
 * leading point, ToInt32 truncating first, Math.round, max and min by the
 * standard's rules, and a function's own valueOf taken for a number. */
#define JSVERSION_IS_ECMA(v) (!JSVERSION_IS_1_X(v))

#endif
