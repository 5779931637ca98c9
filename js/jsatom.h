/*
 * jsatom.h: atoms, the values interned in one table per runtime.
 *
 * Equal strings, numbers and objects are one JSAtom, so property names and
 * literals compare by address.  A property id is a tagged integer or the
 * address of a string atom; two names are the same id exactly when they are
 * the same atom.  An atom lives until a collection finds it neither pinned
 * nor marked; the common atoms, the keywords and interned strings are
 * pinned until the runtime's last context goes.
 */
#ifndef ECMAVM16_JSATOM_H
#define ECMAVM16_JSATOM_H

#include <basert16/prhash.h>
#include "jshash.h"
#include "jsprvtd.h"

/* Flags of a stored atom, and request flags of the interning calls. */
#define ATOM_NOCOPY 0x01   /* request: the engine takes the temporary's chars */
#define ATOM_TMPSTR 0x02   /* request: the string record is temporary */
#define ATOM_PINNED 0x08   /* never collected */
#define ATOM_NOINDEX 0x40  /* found once not to be the string of an array index */
#define ATOM_FREE 0x80     /* a slot of the atom chunks that no atom holds */

#define ATOM_NOT_KEYWORD 255

/* An atom is an entry of the runtime's hash table plus three fields. */
struct JSAtom {
    PRHashEntry entry;  /* next, key hash, key (a jsval), value (always 0) */
    uint8 flags;
    uint8 kwindex;      /* keyword table row, or ATOM_NOT_KEYWORD */
    uint16 marked;      /* the marking pass (the low bits of rt->gcNumber)
                           that marked it last, or the last one before it was
                           made: no mark is ever cleared, and a collection
                           that keeps every atom sweeps none */
    uint32 number;      /* serial number: the table generation at creation */
};
#define ATOM_MARK_PASS(rt) ((uint16)(rt)->gcNumber)
/* Every atom is marked at least once in this many passes (a collection
 * that keeps every atom marks them all when the pass is a multiple), so an
 * atom's last pass is never one that the 16 bits would take for the
 * running one. */
#define ATOM_MARK_REFRESH 0x8000u

#define ATOM_KEY(atom) ((jsval)(prword)(atom)->entry.key)
#define ATOM_IS_STRING(atom) JSVAL_IS_STRING(ATOM_KEY(atom))
#define ATOM_TO_STRING(atom) JSVAL_TO_STRING(ATOM_KEY(atom))
#define ATOM_IS_INT(atom) JSVAL_IS_INT(ATOM_KEY(atom))
#define ATOM_IS_DOUBLE(atom) JSVAL_IS_DOUBLE(ATOM_KEY(atom))
#define ATOM_IS_OBJECT(atom) JSVAL_IS_OBJECT(ATOM_KEY(atom))
#define ATOM_TO_OBJECT(atom) JSVAL_TO_OBJECT(ATOM_KEY(atom))

/* Ids: a tagged integer, or an untagged atom address. */
#define JSID_IS_INT(id) JSVAL_IS_INT(id)
#define JSID_IS_ATOM(id) (!JSVAL_IS_INT(id))
#define JSID_TO_ATOM(id) ((JSAtom *)(prword)(id))
#define ATOM_TO_JSID(atom) ((jsid)(prword)(atom))

/* A growable list of atoms the collector marks without a walk of the
 * table. */
struct JSAtomVector {
    JSAtom **atoms;
    uint32 count;
    uint32 capacity;
};

/* A block of atom slots.  Atoms are made in chunks, not one C-heap block
 * each, so that the sweep that removes them all (the runtime's last) walks
 * them in the order they were made and frees whole chunks. */
#define ATOM_CHUNK_ATOMS 1024

struct JSAtomChunk {
    JSAtomChunk *next;
    uint32 used;        /* slots handed out so far, from the first on */
    JSAtom atoms[ATOM_CHUNK_ATOMS];
};

/* The runtime's table and its common atoms (inside JSRuntime). */
struct JSAtomState {
    JSRuntime *runtime;
    JSHashTable *table;
    uint32 tablegen;    /* creation counter: each new atom's number */
    JSAtomChunk *chunks;         /* every chunk, the one handing out slots first */
    uint32 chunkCount;
    JSAtom *freeAtoms;           /* slots swept atoms left (ATOM_FREE), linked
                                    through entry.next */
    uint32 markedAtoms;          /* atoms the running pass has marked: with
                                    none, its sweep removes every atom */
    JSAtomVector thingAtoms;     /* the atoms of doubles and objects, which a
                                    collection that keeps every atom marks:
                                    string atoms keep their keys themselves
                                    (JSSTRING_ATOMIZED) */
    JSAtomVector pinnedAtoms;    /* every atom pinned, which each collection
                                    marks: no pinned atom is swept, so the
                                    list only grows until the pins go */
    JSAtom *lastAtomized;        /* the atom of a heap string js_AtomizeString
                                    answered or a for-in step handed out last:
                                    a loop reading o[p] atomizes one string
                                    again and again.  Cleared by every sweep,
                                    so it lives, and so does its key string,
                                    which no other string can then share */
    JSBool pinsReleased;         /* js_UnpinAllAtoms ran: no atom counts as
                                    pinned (their flags are left as they are,
                                    which spares a walk of the table at the
                                    runtime's end) */

    JSAtom *typeAtoms[JSTYPE_LIMIT];  /* "undefined" ... "boolean" by type number */
    JSAtom *booleanAtoms[2];          /* "false", "true" */
    JSAtom *nullAtom;

    JSAtom *ArrayAtom;
    JSAtom *MathAtom;
    JSAtom *ObjectAtom;

    JSAtom *anonymousAtom;
    JSAtom *argumentsAtom;
    JSAtom *arityAtom;
    JSAtom *assignAtom;
    JSAtom *calleeAtom;
    JSAtom *callerAtom;
    JSAtom *classPrototypeAtom;  /* "prototype" */
    JSAtom *constructorAtom;
    JSAtom *countAtom;           /* "__count__" */
    JSAtom *indexAtom;
    JSAtom *inputAtom;
    JSAtom *lengthAtom;
    JSAtom *nameAtom;
    JSAtom *parentAtom;          /* "__parent__" */
    JSAtom *protoAtom;           /* "__proto__" */
    JSAtom *toSourceAtom;
    JSAtom *toStringAtom;
    JSAtom *valueOfAtom;
};

/* The code generator's list of one script's literals (temp pool entries). */
struct JSAtomListEntry {
    JSAtomListEntry *next;
    uint32 index;   /* position in the future atom map */
    JSAtom *atom;
};

struct JSAtomList {
    JSAtomListEntry *list;
    uint32 count;
    /* Past a few literals the entries are also found by atom here: open
     * addressing over tableSize (a power of two, 0 while there is none)
     * slots on the C heap, so a script of many thousand names compiles
     * in time linear in its length. */
    JSAtomListEntry **table;
    uint32 tableSize;
};

/* A script's vector of atoms (C heap). */
struct JSAtomMap {
    JSAtom **vector;
    uint32 length;
};

/* The type names by type number, also those of JS_GetTypeName. */
extern const char *const js_type_str[JSTYPE_LIMIT];

JSBool js_InitAtomState(JSContext *cx, JSAtomState *state);
void js_DestroyAtomState(JSContext *cx, JSAtomState *state);
typedef void (*JSGCThingMarker)(JSRuntime *rt, void *thing);
void js_MarkPinnedAtoms(JSAtomState *state, JSGCThingMarker mark);
/* What a collection that keeps every atom marks: the keys that are not
 * strings (the strings keep themselves). */
void js_MarkAllAtoms(JSAtomState *state, JSGCThingMarker mark);
/* Removes the atoms the running pass did not mark. */
void js_SweepUnmarkedAtoms(JSAtomState *state);
void js_UnpinAllAtoms(JSAtomState *state);

JS_FRIEND_API(JSAtom *) js_AtomizeString(JSContext *cx, JSString *str, uintn flags);
JS_FRIEND_API(JSAtom *) js_Atomize(JSContext *cx, const char *bytes, uint16 length,
                                   uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeChars(JSContext *cx, const jschar *chars, uint16 length,
                                        uintn flags);
JSAtom *js_AtomizeHashedValue(JSContext *cx, jsval value, PRHashNumber keyHash, uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeObjectKey(JSContext *cx, JSObject *obj, uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeBooleanKey(JSContext *cx, JSBool b, uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeIntKey(JSContext *cx, jsint i, uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeDoubleKey(JSContext *cx, jsdouble d, uintn flags);
JS_FRIEND_API(JSAtom *) js_AtomizeAnyValue(JSContext *cx, jsval value, uintn flags);
JS_FRIEND_API(JSAtom *) js_StringAtomOfValue(JSContext *cx, jsval value);

JS_FRIEND_API(JSAtomListEntry *) js_AtomListIndex(JSContext *cx, JSAtom *atom,
                                                  JSAtomList *al);
JS_FRIEND_API(JSBool) js_InitAtomMap(JSContext *cx, JSAtomMap *map, JSAtomList *al);
/* Empties the list, freeing its table (its entries live in the temp pool). */
void js_ClearAtomList(JSAtomList *al);
JS_FRIEND_API(JSAtom *) js_GetAtom(JSContext *cx, JSAtomMap *map, uint32 index);
JS_FRIEND_API(void) js_FreeAtomMap(JSContext *cx, JSAtomMap *map);

#endif
