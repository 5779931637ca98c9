/*
 * jshash.cpp: the engine's growing hash tables (see jshash.h).
 */
#include "jshash.h"

#include <string.h>

#include <basert16/prhost.h>
#include <basert16/prlog2.h>

// Chains entries off a power-of-two array of buckets and resizes that array as entries come and
// go. A lookup hands back a link, the address of the pointer that leads to the entry or ends its
// chain, and adding or removing rewrites that pointer. A link may be stale after another lookup or
// change, since a hit reorders its chain and a resize replaces the array. Entries are made and
// freed through the table's entry operations.
#define HASH_MIN_LOG2 4    /* 16 buckets */
#define HASH_MAX_LOG2 30   /* so that the bucket array's size fits 32 bits */

static PRHashEntry *hash_alloc_plain_entry(void *, const void *)
{
    return (PRHashEntry *)rt_malloc(sizeof(PRHashEntry));
}

static void hash_free_plain_entry(void *, PRHashEntry *he)
{
    rt_free(he);
}

const JSHashEntryOps js_PlainHashEntryOps = {hash_alloc_plain_entry, hash_free_plain_entry};

static uint32 hash_bucket_count(const JSHashTable *table)
{
    return (uint32)1 << (32 - table->shift);
}

static PRHashEntry **hash_new_buckets(uint32 log2)
{
    size_t nbytes = sizeof(PRHashEntry *) << log2;
    PRHashEntry **buckets = (PRHashEntry **)rt_malloc(nbytes);
    if (buckets)
        memset(buckets, 0, nbytes);
    return buckets;
}

/* Moves every entry into 2^log2 new buckets; the table stays as it was when
 * the array cannot be had. */
static void hash_resize(JSHashTable *table, uint32 log2)
{
    PRHashEntry **fresh = hash_new_buckets(log2);
    if (!fresh)
        return;
    PRHashEntry **old = table->buckets;
    uint32 oldCount = hash_bucket_count(table);
    // Both fields change before the walk because js_HashBucket reads them to place each entry. The
    // hash kept in the entry is reused, so no key is hashed again.
    table->buckets = fresh;
    table->shift = (uint16)(32 - log2);
    for (uint32 i = 0; i < oldCount; i++) {
        PRHashEntry *next;
        for (PRHashEntry *he = old[i]; he; he = next) {
            next = he->next;
            PRHashEntry **head = js_HashBucket(table, he->keyHash);
            he->next = *head;
            *head = he;
        }
    }
    rt_free(old);
}

/* Down to the fewest buckets that keep the table at least a quarter full
 * (a sweep may have emptied most of it at once). */
static void hash_shrink_if_sparse(JSHashTable *table)
{
    uint32 log2 = (uint32)(32 - table->shift);
    if (log2 <= HASH_MIN_LOG2 || table->nentries >= (1u << log2) / 4)
        return;
    // Halves while the smaller array would still be under half full. With 1024 buckets and 100
    // entries, 100 is below 256 and 128 but not 64, so it stops at 256 buckets, well short of the
    // seven-eighths that would double it again.
    while (log2 > HASH_MIN_LOG2 && table->nentries < (1u << (log2 - 1)) / 2)
        log2--;
    hash_resize(table, log2);
}

JSHashTable *js_NewHashTable(uint32 sizeHint, PRHashFunction keyHash,
                             PRHashComparator keyCompare, const JSHashEntryOps *entryOps,
                             void *entryPriv, JSBool serialHashes)
{
    // A hint of 100 gives log2 7, so 128 buckets and a shift of 25; a hint of zero gives 16
    // buckets.
    uint32 log2 = sizeHint <= (1u << HASH_MIN_LOG2) ? HASH_MIN_LOG2
                                                    : (uint32)PR_CeilingLog2(sizeHint);
    if (log2 > HASH_MAX_LOG2)
        log2 = HASH_MAX_LOG2;
    JSHashTable *table = (JSHashTable *)rt_malloc(sizeof(JSHashTable));
    if (!table)
        return NULL;
    table->buckets = hash_new_buckets(log2);
    if (!table->buckets) {
        rt_free(table);
        return NULL;
    }
    table->nentries = 0;
    table->shift = (uint16)(32 - log2);
    table->serialHashes = serialHashes != JS_FALSE;
    table->keyHash = keyHash;
    table->keyCompare = keyCompare;
    table->entryOps = entryOps;
    table->entryPriv = entryPriv;
    return table;
}

void js_HashTableDestroy(JSHashTable *table)
{
    uint32 n = hash_bucket_count(table);
    for (uint32 i = 0; i < n; i++) {
        PRHashEntry *next;
        for (PRHashEntry *he = table->buckets[i]; he; he = next) {
            // Read first, since freeEntry may release the entry's memory.
            next = he->next;
            table->entryOps->freeEntry(table->entryPriv, he);
        }
    }
    js_HashTableFreeBare(table);
}

void js_HashTableFreeBare(JSHashTable *table)
{
    rt_free(table->buckets);
    rt_free(table);
}

void js_HashTableForgetEntries(JSHashTable *table)
{
    // Obtained before the old array goes, so that on failure the old one can be cleared and kept
    // at its present size.
    PRHashEntry **fewest = hash_new_buckets(HASH_MIN_LOG2);
    if (fewest) {
        rt_free(table->buckets);
        table->buckets = fewest;
        table->shift = (uint16)(32 - HASH_MIN_LOG2);
    } else {
        memset(table->buckets, 0, sizeof(PRHashEntry *) * hash_bucket_count(table));
    }
    table->nentries = 0;
}

PRHashEntry **js_HashTableRawLookup(JSHashTable *table, PRHashNumber keyHash, const void *key)
{
    PRHashEntry **head = js_HashBucket(table, keyHash);
    PRHashEntry **link = head;
    for (PRHashEntry *he; (he = *link) != NULL; link = &he->next) {
        // The stored hash is compared first, so keyCompare runs only when the full hashes match
        // and the key pointers differ.
        if (he->keyHash == keyHash && (he->key == key || table->keyCompare(key, he->key))) {
            if (link != head) {
                *link = he->next;
                he->next = *head;
                *head = he;
            }
            return head;
        }
    }
    return link;
}

PRHashEntry *js_HashTableRawAdd(JSHashTable *table, PRHashEntry **link, PRHashNumber keyHash,
                                const void *key, void *value)
{
    uint32 n = hash_bucket_count(table);
    // With 16 buckets the threshold is 14: the add that finds 14 entries doubles to 32 first.
    if (table->nentries >= n - n / 8 && table->shift > 32 - HASH_MAX_LOG2) {
        hash_resize(table, (uint32)(33 - table->shift));
        // An unchanged count means the resize got no memory and the link still holds; otherwise it
        // may point into the freed array or the wrong chain.
        if (hash_bucket_count(table) != n)
            link = js_HashTableRawLookup(table, keyHash, key);
    }
    // The link is held across this call, so allocEntry must not look up in or change this table.
    PRHashEntry *he = table->entryOps->allocEntry(table->entryPriv, key);
    if (!he)
        return NULL;
    he->keyHash = keyHash;
    he->key = key;
    he->value = value;
    he->next = *link;
    *link = he;
    table->nentries++;
    return he;
}

JSBool js_HashTableRemove(JSHashTable *table, const void *key)
{
    PRHashEntry **link = js_HashTableRawLookup(table, table->keyHash(key), key);
    PRHashEntry *he = *link;
    if (!he)
        return JS_FALSE;
    *link = he->next;
    table->entryOps->freeEntry(table->entryPriv, he);
    table->nentries--;
    hash_shrink_if_sparse(table);
    return JS_TRUE;
}

uint32 js_HashTableEnumerateEntries(JSHashTable *table, JSHashEnumerator f, void *arg)
{
    uint32 calls = 0, removed = 0;
    uint32 n = hash_bucket_count(table);
    for (uint32 i = 0; i < n; i++) {
        PRHashEntry **link = &table->buckets[i];
        for (PRHashEntry *he; (he = *link) != NULL;) {
            // f must not look up in or change the table, because the walk holds a link into it; it
            // asks for removal through its verdict.
            intn verdict = f(he, arg);
            calls++;
            if (verdict & HT_ENUMERATE_REMOVE) {
                /* Freed while still in the cache: a sweep of a large table
                 * would miss on every entry a second time. */
                *link = he->next;
                table->entryOps->freeEntry(table->entryPriv, he);
                table->nentries--;
                removed++;
            } else {
                link = &he->next;
            }
            // Tested apart from the removal bit, so one verdict can remove the entry and also stop
            // the walk.
            if (verdict & HT_ENUMERATE_STOP)
                goto done;
        }
    }
done:
    // Shrinking waits for the end of the walk, since it would replace the array the loop is using.
    if (removed)
        hash_shrink_if_sparse(table);
    return calls;
}
