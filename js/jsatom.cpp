/*
 * jsatom.cpp: the atom table, interning, atom lists and atom maps.
 */
#include "jsatom.h"

#include <string.h>

#include <sanitizer/asan_interface.h>

#include <basert16/prhost.h>

#include <basert16/prarena.h>
#include "jscntxt.h"
#include "jsgc.h"
#include "jsnum.h"
#include "jsstr.h"

// Interns values so that equal ones share a single atom, and numbers a script's literals for its
// atom map. The atomizing calls hash a key, probe the runtime's table and finish in js_enter_atom,
// which adds a missing atom through js_alloc_atom and pins it on request. Slots for atoms come
// from chunks and a free list kept in JSAtomState. In a collection the marking calls stamp atoms
// with the pass number, and the sweep that follows removes those without it. Literal lists grow
// through js_AtomListIndex until js_InitAtomMap turns them into a vector and empties them.
const char *const js_type_str[JSTYPE_LIMIT] = {
    "undefined", "object", "function", "string", "number", "boolean",
};

/* The common names, in the order of their JSAtomState fields from
 * anonymousAtom on. */
static const char *const common_names[] = {
    "anonymous", "arguments", "arity", "assign", "callee", "caller", "prototype",
    "constructor", "__count__", "index", "input", "length", "name", "__parent__",
    "__proto__", "toSource", "toString", "valueOf",
};

// Must agree with the hashes that the js_Atomize...Key functions work out for themselves, or equal
// keys would land in different buckets. An int hashes to its own value, a double to the xor of its
// two halves: 0.5 is 0x3FE00000 and 0, so 0x3FE00000.
static PRHashNumber js_hash_atom_key(const void *key)
{
    jsval v = (jsval)(prword)key;
    if (JSVAL_IS_STRING(v))
        return js_HashString(JSVAL_TO_STRING(v));
    if (JSVAL_IS_INT(v))
        return (PRHashNumber)JSVAL_TO_INT(v);
    if (JSVAL_IS_DOUBLE(v)) {
        uint32 w[2];
        memcpy(w, JSVAL_TO_DOUBLE(v), sizeof w);
        return w[0] ^ w[1];
    }
    if (JSVAL_IS_OBJECT(v) || JSVAL_IS_BOOLEAN(v))
        return (PRHashNumber)(v >> 3);
    return (PRHashNumber)v;
}

/*
 * Doubles are equal when they are the same number: NaN equals only NaN, and
 * 0 and -0 stay two atoms (their texts and reciprocals differ).
 */
static JSBool js_same_double(jsdouble a, jsdouble b)
{
    if (JSDOUBLE_IS_NaN(a) || JSDOUBLE_IS_NaN(b))
        return JSDOUBLE_IS_NaN(a) && JSDOUBLE_IS_NaN(b);
    // The == alone would take 0 and -0 for the same number, so the sign bits are compared too.
    return a == b && __builtin_signbit(a) == __builtin_signbit(b);
}

// Nonzero means equal, unlike an ordering comparison. Strings and doubles are compared by content,
// which lets a temporary on the stack find the atom of a heap value. Keys of different kinds reach
// the last line and differ, so int 1 and the string "1" are two atoms.
static intn js_compare_atom_keys(const void *k1, const void *k2)
{
    jsval v1 = (jsval)(prword)k1, v2 = (jsval)(prword)k2;
    if (JSVAL_IS_STRING(v1) && JSVAL_IS_STRING(v2))
        return js_CompareStrings(JSVAL_TO_STRING(v1), JSVAL_TO_STRING(v2)) == 0;
    if (JSVAL_IS_DOUBLE(v1) && JSVAL_IS_DOUBLE(v2))
        return js_same_double(*JSVAL_TO_DOUBLE(v1), *JSVAL_TO_DOUBLE(v2));
    return v1 == v2;
}

/* Whether an atom's key is a thing other than a string. */
static JSBool js_is_thing_key(jsval key)
{
    // Null passes the tag test for a thing but has nothing behind it to mark, hence its own check.
    return JSVAL_IS_GCTHING(key) && key != JSVAL_NULL && !JSVAL_IS_STRING(key);
}

/* Room for one more atom in the list; false when the C heap is out. */
static JSBool js_reserve_atom_room(JSAtomVector *list)
{
    if (list->count < list->capacity)
        return JS_TRUE;
    uint32 capacity = list->capacity ? 2 * list->capacity : 64;
    // Keeps the byte count under 2^31. With 8-byte pointers the limit is 268435455, so growth runs
    // 64, 128, ... up to 2^27 slots and the step to 2^28 is refused.
    if (capacity > 0x7FFFFFFFu / sizeof(JSAtom *))
        return JS_FALSE;
    size_t nbytes = capacity * sizeof(JSAtom *);
    JSAtom **atoms = (JSAtom **)(list->atoms ? rt_realloc(list->atoms, nbytes)
                                              : rt_malloc(nbytes));
    if (!atoms)
        return JS_FALSE;
    // The fields change only once the larger block is in hand, so a refused request leaves the
    // count and capacity as they were.
    list->atoms = atoms;
    list->capacity = capacity;
    return JS_TRUE;
}

static void js_free_atom_list(JSAtomVector *list)
{
    rt_free(list->atoms);
    list->atoms = NULL;
    list->count = list->capacity = 0;
}

/* A slot for a new atom: a swept atom's, else the next of the newest
 * chunk, else the first of a new chunk; null when the C heap is out. */
static JSAtom *js_take_atom_slot(JSAtomState *state)
{
    JSAtom *atom = state->freeAtoms;
    if (atom) {
        // js_free_atom poisoned the key and value, and the caller is about to write the whole
        // atom.
        ASAN_UNPOISON_MEMORY_REGION(atom, sizeof *atom);
        state->freeAtoms = (JSAtom *)atom->entry.next;
        return atom;
    }
    JSAtomChunk *chunk = state->chunks;
    // Only the head chunk hands out new slots, so a full head means a new chunk is needed even
    // when older chunks hold free slots; those are reached through the free list.
    if (!chunk || chunk->used == ATOM_CHUNK_ATOMS) {
        chunk = (JSAtomChunk *)rt_malloc(sizeof(JSAtomChunk));
        if (!chunk)
            return NULL;
        chunk->next = state->chunks;
        chunk->used = 0;
        state->chunks = chunk;
        state->chunkCount++;
    }
    // The slot's contents are undefined here; js_alloc_atom clears them.
    return &chunk->atoms[chunk->used++];
}

static PRHashEntry *js_alloc_atom(void *priv, const void *key)
{
    JSAtomState *state = (JSAtomState *)priv;
    JSBool thing = js_is_thing_key((jsval)(prword)key);
    // Room in the list is made before a slot is taken, so nothing can fail after that and no slot
    // has to be given back.
    if (thing && !js_reserve_atom_room(&state->thingAtoms))
        return NULL;
    JSAtom *atom = js_take_atom_slot(state);
    if (!atom)
        return NULL;
    // Also clears ATOM_FREE on a reused slot; left set, the sweeps would pass over a live atom.
    memset(atom, 0, sizeof *atom);
    atom->entry.key = key;
    atom->kwindex = ATOM_NOT_KEYWORD;
    atom->number = state->tablegen++;
    if (thing)
        state->thingAtoms.atoms[state->thingAtoms.count++] = atom;
    return &atom->entry;
}

/* The slot goes on the free list; all but the link and the flags stay
 * unreadable to the address checker until it is handed out again. */
static void js_free_atom(void *priv, PRHashEntry *he)
{
    JSAtomState *state = (JSAtomState *)priv;
    JSAtom *atom = (JSAtom *)he;
    // This flag is how the walks over whole chunks tell a free slot from an atom.
    atom->flags = ATOM_FREE;
    atom->entry.next = (PRHashEntry *)state->freeAtoms;
    state->freeAtoms = atom;
    ASAN_POISON_MEMORY_REGION(&atom->entry.key, sizeof atom->entry.key + sizeof atom->entry.value);
}

// The table's entries lie inside these chunks, so the table has to be freed or emptied before this
// runs.
static void js_free_atom_chunks(JSAtomState *state)
{
    state->lastAtomized = NULL;
    JSAtomChunk *next;
    for (JSAtomChunk *chunk = state->chunks; chunk; chunk = next) {
        next = chunk->next;
        // Free slots in the chunk may still be poisoned, and the block goes back to the heap for
        // other uses.
        ASAN_UNPOISON_MEMORY_REGION(chunk, sizeof *chunk);
        rt_free(chunk);
    }
    state->chunks = NULL;
    state->chunkCount = 0;
    state->freeAtoms = NULL;
}

/* After a sweep that left most slots free: the chunks no atom is left in
 * go back to the C heap, and the free list is made again of the others'
 * free slots, in order. */
static void js_release_empty_atom_chunks(JSAtomState *state)
{
    JSAtom *freeAtoms = NULL;
    JSAtomChunk **link = &state->chunks;
    for (JSAtomChunk *chunk; (chunk = *link) != NULL;) {
        // A trial chain that starts from the accepted one. It replaces freeAtoms only if the chunk
        // stays, so no link can lead into a chunk that was freed.
        JSAtom *chunkFree = freeAtoms;
        uint32 live = 0;
        // Going backwards and pushing on the front leaves the slots in ascending order: free slots
        // 2, 5 and 9 are pushed as 9, 5, 2, and slot 2 comes out first.
        for (uint32 i = chunk->used; i-- > 0;) {
            JSAtom *atom = &chunk->atoms[i];
            if (atom->flags & ATOM_FREE) {
                atom->entry.next = (PRHashEntry *)chunkFree;
                chunkFree = atom;
            } else {
                live++;
            }
        }
        // link stays where it is after a removal, since it already points at the following chunk.
        if (live == 0) {
            *link = chunk->next;
            ASAN_UNPOISON_MEMORY_REGION(chunk, sizeof *chunk);
            rt_free(chunk);
            state->chunkCount--;
        } else {
            freeAtoms = chunkFree;
            link = &chunk->next;
        }
    }
    state->freeAtoms = freeAtoms;
}

static const JSHashEntryOps atom_entry_ops = {js_alloc_atom, js_free_atom};

// state must be the atomState of cx's runtime, because js_Atomize below works on that one. The
// thing and pinned lists are not set here and have to be zeroed beforehand.
JSBool js_InitAtomState(JSContext *cx, JSAtomState *state)
{
    state->runtime = cx->runtime;
    state->tablegen = 0;
    state->chunks = NULL;
    state->chunkCount = 0;
    state->freeAtoms = NULL;
    state->markedAtoms = 0;
    state->lastAtomized = NULL;
    state->pinsReleased = JS_FALSE;
    state->table = js_NewHashTable(1024, js_hash_atom_key, js_compare_atom_keys,
                                   &atom_entry_ops, state, JS_FALSE);
    if (!state->table) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }

    JSAtom **slots[JSTYPE_LIMIT + 3 + 3 + 18];
    uintn n = 0;
    for (uintn i = 0; i < JSTYPE_LIMIT; i++)
        slots[n++] = &state->typeAtoms[i];
    slots[n++] = &state->booleanAtoms[0];
    slots[n++] = &state->booleanAtoms[1];
    slots[n++] = &state->nullAtom;
    slots[n++] = &state->ArrayAtom;
    slots[n++] = &state->MathAtom;
    slots[n++] = &state->ObjectAtom;
    // The fields from anonymousAtom on are filled as if they were one array, so they must stay
    // adjacent and in the order of common_names.
    JSAtom **common = &state->anonymousAtom;
    for (uintn i = 0; i < sizeof common_names / sizeof common_names[0]; i++)
        slots[n++] = &common[i];

    const char *names[sizeof slots / sizeof slots[0]];
    for (uintn i = 0; i < JSTYPE_LIMIT; i++)
        names[i] = js_type_str[i];
    // names runs parallel to slots: these six entries follow the order in which the slots were
    // listed above, with "false" at booleanAtoms[0].
    names[JSTYPE_LIMIT] = "false";
    names[JSTYPE_LIMIT + 1] = "true";
    names[JSTYPE_LIMIT + 2] = "null";
    names[JSTYPE_LIMIT + 3] = "Array";
    names[JSTYPE_LIMIT + 4] = "Math";
    names[JSTYPE_LIMIT + 5] = "Object";
    for (uintn i = 0; i < sizeof common_names / sizeof common_names[0]; i++)
        names[JSTYPE_LIMIT + 6 + i] = common_names[i];

    for (uintn i = 0; i < n; i++) {
        *slots[i] = js_Atomize(cx, names[i], (uint16)strlen(names[i]), ATOM_PINNED);
        if (!*slots[i]) {
            // Drops the table and the atoms made so far, leaving no half-filled state behind.
            js_DestroyAtomState(cx, state);
            return JS_FALSE;
        }
    }
    return JS_TRUE;
}

// Also cleans up after a failed js_InitAtomState. The table goes before the chunks because its
// entries are stored in them.
void js_DestroyAtomState(JSContext *, JSAtomState *state)
{
    state->runtime = NULL;
    if (state->table)
        js_HashTableFreeBare(state->table);
    state->table = NULL;
    js_free_atom_chunks(state);
    state->tablegen = 0;
    js_free_atom_list(&state->thingAtoms);
    js_free_atom_list(&state->pinnedAtoms);
    state->pinsReleased = JS_FALSE;
}

static void js_mark_atom_key(JSRuntime *rt, JSAtom *atom, JSGCThingMarker mark)
{
    // An atom can be reached twice in a pass, as a pinned double is through both lists; the stamp
    // keeps it from being counted twice.
    if (atom->marked != ATOM_MARK_PASS(rt)) {
        atom->marked = ATOM_MARK_PASS(rt);
        rt->atomState.markedAtoms++;
    }
    // The key is passed on even if the atom already bore the stamp, so marking does not depend on
    // who stamped it first.
    jsval key = ATOM_KEY(atom);
    if (JSVAL_IS_GCTHING(key) && key != JSVAL_NULL)
        mark(rt, JSVAL_TO_GCTHING(key));
}

static void js_mark_atom_list(JSRuntime *rt, const JSAtomVector *list, JSGCThingMarker mark)
{
    for (uint32 i = 0; i < list->count; i++)
        js_mark_atom_key(rt, list->atoms[i], mark);
}

// Bundles what the marker needs, as the table's enumeration passes just one pointer along.
typedef struct MarkArgs {
    JSRuntime *runtime;
    JSGCThingMarker mark;
} MarkArgs;

static intn js_atom_marker(PRHashEntry *he, void *arg)
{
    MarkArgs *args = (MarkArgs *)arg;
    js_mark_atom_key(args->runtime, (JSAtom *)he, args->mark);
    return HT_ENUMERATE_NEXT;
}

// Once the pins are released this marks nothing. If no other atom is marked either, markedAtoms
// stays zero and the sweep drops the whole table at once.
void js_MarkPinnedAtoms(JSAtomState *state, JSGCThingMarker mark)
{
    if (!state->pinsReleased)
        js_mark_atom_list(state->runtime, &state->pinnedAtoms, mark);
}

void js_MarkAllAtoms(JSAtomState *state, JSGCThingMarker mark)
{
    // Stamps hold 16 bits: an atom last stamped in pass 5 would seem marked in pass 65541. A full
    // walk every 32768 passes renews the stamps before that can happen, and it covers the thing
    // atoms as well.
    if (state->table && state->runtime->gcNumber % ATOM_MARK_REFRESH == 0) {
        MarkArgs args = {state->runtime, mark};
        js_HashTableEnumerateEntries(state->table, js_atom_marker, &args);
        return;
    }
    // String atoms get no stamp on this path, so js_SweepUnmarkedAtoms must not follow it; it
    // would remove them.
    js_mark_atom_list(state->runtime, &state->thingAtoms, mark);
}

/* Removes what the running pass did not mark (its string keys live on as
 * plain strings), and lists again the atoms of things that stay. */
static intn js_atom_sweeper(PRHashEntry *he, void *arg)
{
    JSAtom *atom = (JSAtom *)he;
    JSAtomState *state = (JSAtomState *)arg;
    jsval key = ATOM_KEY(atom);
    if (atom->marked == ATOM_MARK_PASS(state->runtime)) {
        // Needs no check for room: the count was reset to zero, and each atom put back was in the
        // list before, so the capacity is enough.
        if (js_is_thing_key(key))
            state->thingAtoms.atoms[state->thingAtoms.count++] = atom;
        return HT_ENUMERATE_NEXT;
    }
    // Writes into the key string, so atoms have to be swept while the memory of dead strings is
    // still intact.
    if (JSVAL_IS_STRING(key))
        JSVAL_TO_STRING(key)->flags &= ~JSSTRING_ATOMIZED;
    atom->entry.key = NULL;
    atom->flags = 0;
    return HT_ENUMERATE_REMOVE;
}

/* The sweep of a pass that marked no atom: the keys are let go in the
 * order the atoms were made, then every chunk goes at once. */
static void js_sweep_every_atom(JSAtomState *state)
{
    for (JSAtomChunk *chunk = state->chunks; chunk; chunk = chunk->next) {
        for (uint32 i = 0; i < chunk->used; i++) {
            JSAtom *atom = &chunk->atoms[i];
            // Must come before the key is read, since a free slot's key is poisoned.
            if (atom->flags & ATOM_FREE)
                continue;
            jsval key = ATOM_KEY(atom);
            if (JSVAL_IS_STRING(key))
                JSVAL_TO_STRING(key)->flags &= ~JSSTRING_ATOMIZED;
        }
    }
    // The table has to forget its entries first, as the next call frees the memory they are in.
    js_HashTableForgetEntries(state->table);
    js_free_atom_chunks(state);
}

void js_SweepUnmarkedAtoms(JSAtomState *state)
{
    // The remembered atom may be about to go, and a later string at the same address would then
    // match it wrongly.
    state->lastAtomized = NULL;
    if (!state->table)
        return;
    // The sweeper fills the list again with the survivors.
    state->thingAtoms.count = 0;
    if (state->markedAtoms == 0) {
        js_sweep_every_atom(state);
        return;
    }
    js_HashTableEnumerateEntries(state->table, js_atom_sweeper, state);
    // True when fewer than half the slots are in use: with 3 chunks, at 1535 atoms or fewer.
    // Chunks that still hold an atom are kept.
    if (state->table->nentries < state->chunkCount * (ATOM_CHUNK_ATOMS / 2))
        js_release_empty_atom_chunks(state);
}

void js_UnpinAllAtoms(JSAtomState *state)
{
    state->pinsReleased = JS_TRUE;
}

/* The atom at hep, where key was looked up under keyHash, entered there
 * when missing; pinned when the flags ask.  Null after reporting out of
 * memory. */
static JSAtom *js_enter_atom(JSContext *cx, JSHashTable *table, PRHashEntry **hep,
                             PRHashNumber keyHash, jsval key, uintn flags)
{
    JSAtom *atom = (JSAtom *)*hep;
    if (!atom) {
        atom = (JSAtom *)js_HashTableRawAdd(table, hep, keyHash, (void *)(prword)key, NULL);
        if (!atom) {
            JS_ReportOutOfMemory(cx);
            return NULL;
        }
        // Counts the atom's age from its creation; the zero left by js_alloc_atom could pass for a
        // stamp of whichever pass has zero low bits.
        atom->marked = ATOM_MARK_PASS(cx->runtime);
        if (JSVAL_IS_STRING(key))
            JSVAL_TO_STRING(key)->flags |= JSSTRING_ATOMIZED;
    }
    // An existing atom can be pinned later, and its flag keeps it from being listed twice. If the
    // list cannot grow, the atom stays in the table unpinned and the caller gets null.
    if ((flags & ATOM_PINNED) && !(atom->flags & ATOM_PINNED)) {
        JSAtomVector *pinned = &cx->runtime->atomState.pinnedAtoms;
        if (!js_reserve_atom_room(pinned)) {
            JS_ReportOutOfMemory(cx);
            return NULL;
        }
        pinned->atoms[pinned->count++] = atom;
        atom->flags |= ATOM_PINNED;
    }
    return atom;
}

JSAtom *js_AtomizeString(JSContext *cx, JSString *str, uintn flags)
{
    JSAtomState *state = &cx->runtime->atomState;
    // Skips hashing when the same string object comes again. Flags must be zero, because a request
    // to pin has to reach js_enter_atom and a temporary's address says nothing about its contents.
    if (flags == 0 && state->lastAtomized && ATOM_KEY(state->lastAtomized) == STRING_TO_JSVAL(str))
        return state->lastAtomized;
    JSHashTable *table = state->table;
    PRHashNumber keyHash = js_HashString(str);
    jsval key = STRING_TO_JSVAL(str);
    PRHashEntry **hep = js_HashTableRawLookup(table, keyHash, (void *)(prword)key);
    // The temporary serves for the lookup, and a heap string is made only when no atom exists. Its
    // characters are the same, so keyHash still holds.
    if (!*hep && (flags & ATOM_TMPSTR)) {
        if (flags & ATOM_NOCOPY) {
            JSString *tmp = str;
            str = js_NewString(cx, tmp->chars, tmp->length, 0);
            // A null chars tells js_Atomize that ownership has passed on; if no string could be
            // made, the characters stay with the caller.
            if (str)
                tmp->chars = NULL;  /* the new string owns them now */
            flags &= ~(ATOM_NOCOPY | ATOM_TMPSTR);
        } else {
            str = js_NewStringCopyN(cx, str->chars, str->length, 0);
            flags &= ~ATOM_TMPSTR;
        }
        if (!str)
            return NULL;
        key = STRING_TO_JSVAL(str);
        /* Making the string may have collected and rehashed the table. */
        hep = js_HashTableRawLookup(table, keyHash, (void *)(prword)key);
    }
    JSAtom *atom = js_enter_atom(cx, table, hep, keyHash, key, flags);
    // With the temporary flags removed above, a newly entered atom may be remembered here too.
    // After a failure this stores null, which the shortcut checks for.
    if (flags == 0)
        state->lastAtomized = atom;
    return atom;
}

/* A temporary string record on the stack, 8-byte aligned so that its
 * address can carry the string tag. */
typedef struct alignas(8) JSTempString {
    JSString str;
} JSTempString;

// Widens the bytes into a heap buffer that a new atom's string can take over without a second
// copy.
JSAtom *js_Atomize(JSContext *cx, const char *bytes, uint16 length, uintn flags)
{
    jschar *chars = js_BytesToChars(cx, bytes, length);
    if (!chars)
        return NULL;
    JSTempString tmp;
    tmp.str.length = length;
    tmp.str.flags = 0;
    tmp.str.chars = chars;
    JSAtom *atom = js_AtomizeString(cx, &tmp.str, flags | ATOM_TMPSTR | ATOM_NOCOPY);
    if (tmp.str.chars)
        JS_free(cx, tmp.str.chars);  /* the atom existed, or interning failed */
    return atom;
}

// The caller keeps its characters: ATOM_NOCOPY is not passed, so they are copied if the atom is
// missing and only read otherwise.
JSAtom *js_AtomizeChars(JSContext *cx, const jschar *chars, uint16 length, uintn flags)
{
    JSTempString tmp;
    tmp.str.length = length;
    tmp.str.flags = 0;
    tmp.str.chars = (jschar *)chars;
    return js_AtomizeString(cx, &tmp.str, flags | ATOM_TMPSTR);
}

// keyHash must be what js_hash_atom_key gives for value. The value itself becomes the key, so it
// must not point at temporary storage.
JSAtom *js_AtomizeHashedValue(JSContext *cx, jsval value, PRHashNumber keyHash, uintn flags)
{
    JSHashTable *table = cx->runtime->atomState.table;
    PRHashEntry **hep = js_HashTableRawLookup(table, keyHash, (void *)(prword)value);
    return js_enter_atom(cx, table, hep, keyHash, value, flags);
}

// The shift drops address bits that alignment leaves zero, as js_hash_atom_key does for objects.
JSAtom *js_AtomizeObjectKey(JSContext *cx, JSObject *obj, uintn flags)
{
    return js_AtomizeHashedValue(cx, OBJECT_TO_JSVAL(obj), (PRHashNumber)(prword)obj >> 3,
                                 flags);
}

JSAtom *js_AtomizeBooleanKey(JSContext *cx, JSBool b, uintn flags)
{
    return js_AtomizeHashedValue(cx, BOOLEAN_TO_JSVAL(b), (PRHashNumber)b, flags);
}

JSAtom *js_AtomizeIntKey(JSContext *cx, jsint i, uintn flags)
{
    return js_AtomizeHashedValue(cx, INT_TO_JSVAL(i), (PRHashNumber)i, flags);
}

JSAtom *js_AtomizeDoubleKey(JSContext *cx, jsdouble d, uintn flags)
{
    JSHashTable *table = cx->runtime->atomState.table;
    // js_same_double holds all NaNs equal, but they have many bit patterns, and differing hashes
    // would keep them from ever being compared.
    if (JSDOUBLE_IS_NaN(d))
        d = js_NaN;  /* one NaN, so that every NaN hashes alike */
    uint32 w[2];
    memcpy(w, &d, sizeof w);
    PRHashNumber keyHash = w[0] ^ w[1];

    /* Looked up by a double on the stack; entered with one of the heap. */
    alignas(8) jsdouble tmp = d;
    jsval key = DOUBLE_TO_JSVAL(&tmp);
    PRHashEntry **hep = js_HashTableRawLookup(table, keyHash, (void *)(prword)key);
    if (!*hep) {
        if (!js_NewDoubleValue(cx, d, &key))
            return NULL;
        // Making the heap double may have collected and rehashed the table, so the old position
        // cannot be used.
        hep = js_HashTableRawLookup(table, keyHash, (void *)(prword)key);
    }
    return js_enter_atom(cx, table, hep, keyHash, key, flags);
}

// The kind of value picks the hash, so int 1 and double 1.0 get separate atoms.
JSAtom *js_AtomizeAnyValue(JSContext *cx, jsval value, uintn flags)
{
    if (JSVAL_IS_STRING(value))
        return js_AtomizeString(cx, JSVAL_TO_STRING(value), flags);
    if (JSVAL_IS_INT(value))
        return js_AtomizeIntKey(cx, JSVAL_TO_INT(value), flags);
    if (JSVAL_IS_OBJECT(value))
        return js_AtomizeObjectKey(cx, JSVAL_TO_OBJECT(value), flags);
    if (JSVAL_IS_DOUBLE(value))
        return js_AtomizeDoubleKey(cx, *JSVAL_TO_DOUBLE(value), flags);
    if (JSVAL_IS_BOOLEAN(value))
        return js_AtomizeBooleanKey(cx, JSVAL_TO_BOOLEAN(value), flags);
    // Whatever is left is hashed by its raw bits, matching the last case of js_hash_atom_key.
    return js_AtomizeHashedValue(cx, value, (PRHashNumber)value, flags);
}

// Converts first, so the number 5 yields the atom of "5", where js_AtomizeAnyValue would yield the
// atom of the number.
JSAtom *js_StringAtomOfValue(JSContext *cx, jsval value)
{
    JSString *str = js_ValueToString(cx, value);
    if (!str)
        return NULL;
    return js_AtomizeString(cx, str, 0);
}

/* Lists up to this long are searched along their links (moving the entry
 * found to the front); a longer one gets a table. */
#define ATOM_LIST_SEARCHED 32

// tableSize is a power of two, so the mask keeps the result in range: with 128 slots, 0 to 127.
static uint32 AtomListSlot(const JSAtom *atom, uint32 tableSize)
{
    return (uint32)(((uintptr_t)atom >> 3) * 0x9E3779B1u) & (tableSize - 1);
}

static void AtomListTableInsert(JSAtomList *al, JSAtomListEntry *ale)
{
    uint32 i = AtomListSlot(ale->atom, al->tableSize);
    // Steps to the next slot and wraps at the end. It stops only at an empty slot, which the
    // half-load limit in js_AtomListIndex guarantees.
    while (al->table[i])
        i = (i + 1) & (al->tableSize - 1);
    al->table[i] = ale;
}

/* A table of twice the slots the list needs at half load, filled from
 * the list; false (reported) when the pool has no room. */
static JSBool AtomListGrowTable(JSContext *cx, JSAtomList *al)
{
    uint32 size = al->tableSize ? al->tableSize * 2 : 4 * ATOM_LIST_SEARCHED;
    size_t bytes = (size_t)size * sizeof(JSAtomListEntry *);
    void *p = js_malloc(cx, bytes);
    if (!p)
        return JS_FALSE;
    // A null slot means empty, to inserting and searching alike.
    memset(p, 0, bytes);
    // The old table is given up only now, so a failed allocation leaves it in use.
    if (al->table)
        rt_free(al->table);
    al->table = (JSAtomListEntry **)p;
    al->tableSize = size;
    // The list holds every entry, including the one js_AtomListIndex has just linked, so that one
    // needs no separate insertion.
    for (JSAtomListEntry *ale = al->list; ale; ale = ale->next)
        AtomListTableInsert(al, ale);
    return JS_TRUE;
}

static JSAtomListEntry *AtomListFind(JSAtomList *al, JSAtom *atom)
{
    if (al->table) {
        for (uint32 i = AtomListSlot(atom, al->tableSize); al->table[i];
             i = (i + 1) & (al->tableSize - 1)) {
            if (al->table[i]->atom == atom)
                return al->table[i];
        }
        return NULL;
    }
    JSAtomListEntry *ale, **alep;
    for (alep = &al->list; (ale = *alep) != NULL; alep = &ale->next) {
        // Moving an entry does not disturb the numbering, because each entry carries its own
        // index.
        if (ale->atom == atom) {
            *alep = ale->next;
            ale->next = al->list;
            al->list = ale;
            return ale;
        }
    }
    return NULL;
}

void js_ClearAtomList(JSAtomList *al)
{
    if (al->table)
        rt_free(al->table);
    al->list = NULL;
    al->count = 0;
    al->table = NULL;
    al->tableSize = 0;
}

// Gives the atom's index in the list, adding it if new: the first distinct atom gets 0, the next
// 1, and a repeat gets its old entry back.
JSAtomListEntry *js_AtomListIndex(JSContext *cx, JSAtom *atom, JSAtomList *al)
{
    JSAtomListEntry *ale = AtomListFind(al, atom);
    if (ale)
        return ale;
    ale = (JSAtomListEntry *)PR_ARENA_ALLOCATE(&cx->tempPool, sizeof(JSAtomListEntry));
    if (!ale) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    ale->atom = atom;
    ale->index = al->count++;
    ale->next = al->list;
    al->list = ale;
    // The 33rd entry brings the first table, of 128 slots. Entries up to the 64th fit at half
    // load; the 65th would need 130 and makes it grow to 256.
    if (al->table && 2 * al->count <= al->tableSize) {
        AtomListTableInsert(al, ale);
    } else if (al->count > ATOM_LIST_SEARCHED && !AtomListGrowTable(cx, al)) {
        return NULL;
    }
    return ale;
}

// On failure the list is left as it was, still for the caller to clear; on success it is emptied
// and the map owns the vector.
JSBool js_InitAtomMap(JSContext *cx, JSAtomMap *map, JSAtomList *al)
{
    if (!al->list) {
        map->vector = NULL;
        map->length = 0;
        return JS_TRUE;
    }
    uint32 count = al->count;
    // At most 65535 literals pass, so the highest index is 65534.
    if (count >= 65536) {
        JS_ReportError(cx, "too many literals");
        return JS_FALSE;
    }
    JSAtom **vector = (JSAtom **)js_malloc(cx, count * sizeof(JSAtom *));
    if (!vector)
        return JS_FALSE;
    JSAtomListEntry *ale = al->list;
    while (ale) {
        JSAtomListEntry *next = ale->next;
        // The list is in no useful order by now; the indices run from 0 to count - 1 without gaps,
        // so each slot of the vector is filled once.
        vector[ale->index] = ale->atom;
        ale->next = NULL;
        ale = next;
    }
    js_ClearAtomList(al);
    map->vector = vector;
    map->length = count;
    return JS_TRUE;
}

JSAtom *js_GetAtom(JSContext *cx, JSAtomMap *map, uint32 index)
{
    // Covers an empty or freed map too, whose vector is null.
    if (!map->vector || index >= map->length) {
        JS_ReportError(cx, "internal error: no index for atom %ld", (long)index);
        return NULL;
    }
    return map->vector[index];
}

void js_FreeAtomMap(JSContext *, JSAtomMap *map)
{
    if (map->vector)
        rt_free(map->vector);
    // After this js_GetAtom refuses every index, and freeing the map again does nothing.
    map->vector = NULL;
    map->length = 0;
}
