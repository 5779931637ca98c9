/*
 * prhash.h: the runtime's chained hash table.
 *
 * Keys and values are opaque pointers; the caller supplies the key hash and
 * the key and value comparisons, and may supply the allocator of the table,
 * its bucket array and its entries.  There are 2^k buckets (16 to 65536; a
 * new table at most 8192); a key's bucket is its hash times 0x9E3779B9,
 * shifted right by 32 - k.  A hit moves to the front of its chain.  The
 * table doubles when an add finds it seven-eighths full and halves when a
 * removal leaves fewer entries than a quarter of the buckets (never below
 * 16).  Its 16-bit entry count bounds it: it holds at most 65535 entries,
 * the last of them in 65536 buckets that no longer grow.  The record
 * layouts are shared with the callers, which use the raw interface
 * directly.
 */
#ifndef BASERT16_PRHASH_H
#define BASERT16_PRHASH_H

#include "basert16/prtypes.h"

typedef uint32 PRHashNumber;
typedef struct PRHashEntry PRHashEntry;
typedef struct PRHashTable PRHashTable;

typedef PRHashNumber (*PRHashFunction)(const void *key);
/* Non-zero when the two keys (or values) are equal. */
typedef intn (*PRHashComparator)(const void *v1, const void *v2);
/* Called for each entry with a running index; returns HT_ENUMERATE_ bits. */
typedef intn (*PRHashEnumerator)(PRHashEntry *entry, intn index, void *arg);

#define HT_ENUMERATE_NEXT 0    /* go on */
#define HT_ENUMERATE_STOP 1    /* end the walk */
#define HT_ENUMERATE_REMOVE 2  /* take the entry out and free it */
#define HT_ENUMERATE_UNLINK 4  /* take the entry out only (not freed, still counted) */

/* The `what` of freeEntry. */
#define HT_FREE_VALUE 0        /* the entry's value is being replaced */
#define HT_FREE_ENTRY 1        /* the whole entry goes */

typedef struct PRHashAllocOps {
  void *(*allocTable)(void *arg, size_t size);       /* table record, buckets */
  void (*freeTable)(void *arg, void *block);
  PRHashEntry *(*allocEntry)(void *arg, const void *key);
  void (*freeEntry)(void *arg, PRHashEntry *entry, uintn what);
} PRHashAllocOps;

struct PRHashEntry {
  PRHashEntry *next;       /* chain link, null at the end */
  PRHashNumber keyHash;    /* the key's hash, compared before the key */
  const void *key;
  void *value;
};

struct PRHashTable {
  PRHashEntry **buckets;   /* 2^(32 - shift) chain heads */
  uint16 nentries;
  uint16 shift;            /* 32 - log2(bucket count) */
  PRHashFunction keyHash;
  PRHashComparator keyCompare;
  PRHashComparator valueCompare;
  const PRHashAllocOps *allocOps;
  void *allocPriv;         /* first argument of every allocOps function */
};

/* A table of at least `sizeHint` buckets (hints above 8192 fail), or null.
 * A null allocOps means malloc and free. */
PR_PUBLIC_API(PRHashTable *) PR_NewHashTable(uint32 sizeHint, PRHashFunction keyHash,
                                             PRHashComparator keyCompare,
                                             PRHashComparator valueCompare,
                                             const PRHashAllocOps *allocOps, void *allocPriv);
PR_PUBLIC_API(void) PR_HashTableDestroy(PRHashTable *table);

/* The link that points to the key's entry (now first in its chain), or the
 * null link ending the key's chain when it is absent. */
PR_PUBLIC_API(PRHashEntry **) PR_HashTableRawLookup(PRHashTable *table, PRHashNumber keyHash,
                                                    const void *key);
/* A new entry linked in at `link` (from RawLookup), or null; may grow the
 * table first. */
PR_PUBLIC_API(PRHashEntry *) PR_HashTableRawAdd(PRHashTable *table, PRHashEntry **link,
                                                PRHashNumber keyHash, const void *key,
                                                void *value);
/* Unlinks and frees the entry `*link` points to; may shrink the table. */
PR_PUBLIC_API(void) PR_HashTableRawRemove(PRHashTable *table, PRHashEntry **link,
                                          PRHashEntry *entry);

/* Adds or updates the key's entry; null on failure (the table unchanged). */
PR_PUBLIC_API(PRHashEntry *) PR_HashTableAdd(PRHashTable *table, const void *key, void *value);
/* 1 when the key was removed, 0 when absent. */
PR_PUBLIC_API(PRBool) PR_HashTableRemove(PRHashTable *table, const void *key);
/* The key's value, or null. */
PR_PUBLIC_API(void *) PR_HashTableLookup(PRHashTable *table, const void *key);

/* Calls `f` on every entry, bucket by bucket and chain by chain; returns the
 * number of calls (0 for a null table or function).  PR_HashTableDump is
 * the same walk. */
PR_PUBLIC_API(intn) PR_HashTableEnumerateEntries(PRHashTable *table, PRHashEnumerator f,
                                                 void *arg);
PR_PUBLIC_API(intn) PR_HashTableDump(PRHashTable *table, PRHashEnumerator dump, void *arg);

/* h = rotate-left-4(h) ^ byte over the text's bytes.  The comparators
 * answer non-zero for equal texts (or equal pointers); none can fail. */
PR_PUBLIC_API(PRHashNumber) PR_HashString(const void *text);
PR_PUBLIC_API(intn) PR_CompareStrings(const void *v1, const void *v2);
PR_PUBLIC_API(intn) PR_CompareValues(const void *v1, const void *v2);

#endif
