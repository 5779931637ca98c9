/*
 * jshash.h: the engine's chained hash tables, for the tables that grow with
 * what scripts make: the atoms of a runtime and the properties of an object.
 *
 * Entries are the runtime's PRHashEntry records (atoms and symbols extend
 * them), and a key's bucket is its hash times 0x9E3779B9 shifted right by
 * `shift`, as in the runtime's table.  A table of serial hashes (integer
 * ids and atoms' serial numbers, as a scope's) keeps a hash's low bits as
 * they are and adds the multiplied high bits, so that neighbouring numbers
 * (an array's indexes) sit in neighbouring buckets while numbers apart by
 * a power of two still spread.  Unlike that table, which keeps its
 * 8192-bucket ceiling and 16-bit count for its own callers, this one counts
 * in 32 bits and doubles whenever an add finds it seven-eighths full, up to
 * 2^30 buckets; it halves when removals leave it less than a quarter full
 * (never below 16 buckets).  A bucket array that cannot be had only leaves
 * the chains longer: an add fails only when its entry cannot be made, and
 * the entry allocator reports that.  A hit moves to the front of its chain.
 */
#ifndef ECMAVM16_JSHASH_H
#define ECMAVM16_JSHASH_H

#include <basert16/prhash.h>
#include "jsprvtd.h"

/* The entry allocator of a table: allocEntry answers a zeroed-enough entry
 * for key (or null, reported), freeEntry takes a removed one back. */
typedef struct JSHashEntryOps {
    PRHashEntry *(*allocEntry)(void *priv, const void *key);
    void (*freeEntry)(void *priv, PRHashEntry *he);
} JSHashEntryOps;

/* Bare entries on the C heap, for tables whose entries extend nothing. */
extern const JSHashEntryOps js_PlainHashEntryOps;

typedef struct JSHashTable {
    PRHashEntry **buckets;         /* 2^(32 - shift) chain heads */
    uint32 nentries;
    uint16 shift;                  /* 32 - log2(bucket count) */
    uint8 serialHashes;            /* the buckets keep neighbouring hashes
                                      together (see above) */
    PRHashFunction keyHash;        /* for the removals by key */
    PRHashComparator keyCompare;
    const JSHashEntryOps *entryOps;
    void *entryPriv;               /* first argument of the entry operations */
} JSHashTable;

/* A walker's verdict on one entry: HT_ENUMERATE_NEXT, _STOP or _REMOVE. */
typedef intn (*JSHashEnumerator)(PRHashEntry *he, void *arg);

static inline PRHashEntry **js_HashBucket(JSHashTable *table, PRHashNumber keyHash)
{
    uint32 spread = (uint32)(keyHash * 0x9E3779B9u) >> table->shift;
    if (!table->serialHashes)
        return &table->buckets[spread];
    uint32 log2 = 32u - table->shift;
    uint32 high = (uint32)((keyHash >> log2) * 0x9E3779B9u) >> table->shift;
    return &table->buckets[(keyHash + high) & (0xFFFFFFFFu >> table->shift)];
}

/* A table of at least sizeHint buckets, or null (nothing reported). */
JSHashTable *js_NewHashTable(uint32 sizeHint, PRHashFunction keyHash,
                             PRHashComparator keyCompare, const JSHashEntryOps *entryOps,
                             void *entryPriv, JSBool serialHashes);
/* Frees every entry, then the table. */
void js_HashTableDestroy(JSHashTable *table);
/* Frees the table alone: its owner has freed every entry itself. */
void js_HashTableFreeBare(JSHashTable *table);
/* Empties the table, down to its fewest buckets, without a walk: its owner
 * takes every entry back itself. */
void js_HashTableForgetEntries(JSHashTable *table);

/* The link to the key's entry (moved to the front of its chain), or the
 * null link ending its chain when the key is absent. */
PRHashEntry **js_HashTableRawLookup(JSHashTable *table, PRHashNumber keyHash, const void *key);
/* A new entry linked in at `link` (from RawLookup), the table grown first
 * when it is full enough; null when the entry could not be made. */
PRHashEntry *js_HashTableRawAdd(JSHashTable *table, PRHashEntry **link, PRHashNumber keyHash,
                                const void *key, void *value);
/* True when the key's entry was there, unlinked and freed. */
JSBool js_HashTableRemove(JSHashTable *table, const void *key);
/* Calls f on every entry; the entries it answers _REMOVE for are unlinked
 * and freed as soon as it returns.  Answers the number of calls. */
uint32 js_HashTableEnumerateEntries(JSHashTable *table, JSHashEnumerator f, void *arg);

#endif
