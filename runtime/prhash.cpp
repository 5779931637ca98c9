// prhash.cpp: chained hash tables with multiplicative hashing.
#include "basert16/prhash.h"

#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prlog2.h"

namespace {

// Keeps entries in chains hung off an array of 2^(32 - shift) buckets, so the shift alone records
// the table's size. An entry's bucket is the top bits of its hash times this constant, modulo
// 2^32; the multiplication carries differences in the low bits up to the bits that are kept. Adds
// and removes go through PR_HashTableRawLookup, which yields the link to change. That link is good
// only until the next lookup, add or remove, since these can reorder a chain or replace the array.
constexpr PRHashNumber kGoldenRatio = 0x9E3779B9u;
constexpr intn kMinLog2 = 4;             // 16 buckets
constexpr uint32 kMaxNewBuckets = 16000;  // creation limit
// The most buckets a table grows to: past 7/8 of them its 16-bit count
// is nearly full, so more would only stand empty.
constexpr uint32 kMaxBuckets = 65536;
constexpr uint32 kMaxEntries = 0xFFFF;  // what the 16-bit count holds
constexpr uint32 kMinShrinkBuckets = 16;

void *defaultAllocTable(void *, size_t size) { return rt_malloc(size); }
void defaultFreeTable(void *, void *block) { rt_free(block); }
PRHashEntry *defaultAllocEntry(void *, const void *) {
  return static_cast<PRHashEntry *>(rt_malloc(sizeof(PRHashEntry)));
}
// With HT_FREE_VALUE this does nothing: under the default operations keys and values stay the
// caller's to free.
void defaultFreeEntry(void *, PRHashEntry *entry, uintn what) {
  if (what == HT_FREE_ENTRY) rt_free(entry);
}

const PRHashAllocOps kDefaultOps = {defaultAllocTable, defaultFreeTable, defaultAllocEntry,
                                    defaultFreeEntry};

// The shift stays between 16 (65536 buckets) and 28 (16 buckets), so neither this shift nor the
// one in bucketOf reaches the word's width.
uint32 bucketCount(const PRHashTable *t) { return 1u << (32 - t->shift); }

PRHashEntry **bucketOf(PRHashTable *t, PRHashNumber keyHash) {
  return &t->buckets[(keyHash * kGoldenRatio) >> t->shift];
}

// Moves every entry to a new zeroed array of 2^(32 - newShift) buckets,
// each to the end of its chain.  False (table unchanged) when the array
// can't be had.
bool rehash(PRHashTable *t, uint16 newShift) {
  // Must be read before the shift changes, as it bounds the walk over the old array.
  uint32 oldCount = bucketCount(t);
  size_t bytes = sizeof(PRHashEntry *) * (size_t{1} << (32 - newShift));
  auto **fresh = static_cast<PRHashEntry **>(t->allocOps->allocTable(t->allocPriv, bytes));
  if (fresh == nullptr) return false;
  std::memset(fresh, 0, bytes);
  PRHashEntry **old = t->buckets;
  t->buckets = fresh;
  t->shift = newShift;
  for (uint32 i = 0; i < oldCount; i++) {
    for (PRHashEntry *e = old[i], *next; e != nullptr; e = next) {
      next = e->next;
      // Cut from its old chain first, or the entry would drag its former successors into the new
      // bucket. Appending keeps the order within a chain: on growth bucket k splits into 2k and 2k
      // + 1, on shrinking those two are joined again.
      e->next = nullptr;
      PRHashEntry **link = bucketOf(t, e->keyHash);
      while (*link != nullptr) link = &(*link)->next;
      *link = e;
    }
  }
  t->allocOps->freeTable(t->allocPriv, old);
  return true;
}

// Halves the array below a quarter full: 32 buckets shrink at 7 entries. Growth to 32 happens at
// 14, so a table near one limit does not flip back and forth. A failed rehash can be ignored,
// because the larger array still works.
void shrinkIfSparse(PRHashTable *t) {
  uint32 n = bucketCount(t);
  if (n > kMinShrinkBuckets && t->nentries < n / 4) rehash(t, static_cast<uint16>(t->shift + 1));
}

}  // namespace

PRHashTable *PR_NewHashTable(uint32 sizeHint, PRHashFunction keyHash,
                             PRHashComparator keyCompare, PRHashComparator valueCompare,
                             const PRHashAllocOps *allocOps, void *allocPriv) {
  // The hint is rounded up to a power of two: 17 gives 32 buckets. A hint of 8193 would give
  // 16384, which is over the creation limit and is refused, though a table may later grow past
  // that.
  intn log2 = sizeHint <= 16 ? kMinLog2 : PR_CeilingLog2(sizeHint);
  if (allocOps == nullptr) allocOps = &kDefaultOps;
  auto *t = static_cast<PRHashTable *>(allocOps->allocTable(allocPriv, sizeof(PRHashTable)));
  if (t == nullptr) return nullptr;
  std::memset(t, 0, sizeof *t);
  t->shift = static_cast<uint16>(32 - log2);
  // Checked on the logarithm first, so that no shift goes out of range.
  if (log2 > 14 || bucketCount(t) > kMaxNewBuckets) {
    allocOps->freeTable(allocPriv, t);
    return nullptr;
  }
  size_t bytes = sizeof(PRHashEntry *) * bucketCount(t);
  t->buckets = static_cast<PRHashEntry **>(allocOps->allocTable(allocPriv, bytes));
  if (t->buckets == nullptr) {
    allocOps->freeTable(allocPriv, t);
    return nullptr;
  }
  std::memset(t->buckets, 0, bytes);
  t->keyHash = keyHash;
  t->keyCompare = keyCompare;
  t->valueCompare = valueCompare;
  // Only the pointer is kept, so the caller's operations must outlive the table.
  t->allocOps = allocOps;
  t->allocPriv = allocPriv;
  return t;
}

void PR_HashTableDestroy(PRHashTable *t) {
  if (t == nullptr) return;
  const PRHashAllocOps *ops = t->allocOps;
  void *priv = t->allocPriv;
  uint32 n = bucketCount(t);
  for (uint32 i = 0; i < n; i++) {
    for (PRHashEntry *e = t->buckets[i], *next; e != nullptr; e = next) {
      next = e->next;
      ops->freeEntry(priv, e, HT_FREE_ENTRY);
    }
  }
  ops->freeTable(priv, t->buckets);
  ops->freeTable(priv, t);
}

// Returns the link that holds the match, or the null link at the chain's end, where a new entry
// belongs. A match further down is moved to the front first, so even a plain lookup changes the
// chain.
PRHashEntry **PR_HashTableRawLookup(PRHashTable *t, PRHashNumber keyHash, const void *key) {
  if (t == nullptr) return nullptr;
  PRHashEntry **head = bucketOf(t, keyHash);
  PRHashEntry **link = head;
  for (PRHashEntry *e; (e = *link) != nullptr; link = &e->next) {
    if (e->keyHash == keyHash && t->keyCompare(key, e->key)) {
      if (link != head) {
        *link = e->next;
        e->next = *head;
        *head = e;
      }
      return head;
    }
  }
  return link;
}

PRHashEntry *PR_HashTableRawAdd(PRHashTable *t, PRHashEntry **link, PRHashNumber keyHash,
                                const void *key, void *value) {
  if (t == nullptr || link == nullptr) return nullptr;
  // One more entry would wrap the 16-bit count to 0.
  if (t->nentries >= kMaxEntries) return nullptr;
  uint32 n = bucketCount(t);
  // Grows at 7/8 full: with 16 buckets, the add that finds 14 entries doubles them first. If the
  // new array can't be had, the add fails and the table is unchanged.
  if (t->nentries >= n - n / 8 && n < kMaxBuckets) {
    if (!rehash(t, static_cast<uint16>(t->shift - 1))) return nullptr;
    // The caller's link pointed into the old array or chain order, so it is found again.
    link = PR_HashTableRawLookup(t, keyHash, key);
  }
  PRHashEntry *e = t->allocOps->allocEntry(t->allocPriv, key);
  if (e == nullptr) return nullptr;
  e->keyHash = keyHash;
  e->key = key;
  e->value = value;
  e->next = *link;
  *link = e;
  t->nentries++;
  return e;
}

// The link must be the one that points at this entry, as its target is overwritten unchecked.
void PR_HashTableRawRemove(PRHashTable *t, PRHashEntry **link, PRHashEntry *entry) {
  if (t == nullptr || link == nullptr || entry == nullptr) return;
  *link = entry->next;
  t->allocOps->freeEntry(t->allocPriv, entry, HT_FREE_ENTRY);
  t->nentries--;
  shrinkIfSparse(t);
}

PRHashEntry *PR_HashTableAdd(PRHashTable *t, const void *key, void *value) {
  if (t == nullptr) return nullptr;
  PRHashNumber keyHash = t->keyHash(key);
  PRHashEntry **link = PR_HashTableRawLookup(t, keyHash, key);
  PRHashEntry *e = *link;
  if (e == nullptr) return PR_HashTableRawAdd(t, link, keyHash, key, value);
  // On an equal value the old one stays and the new one is not stored. Otherwise the old value is
  // released while the entry still holds it, so that freeEntry can reach it. The entry keeps its
  // first key in both cases.
  if (t->valueCompare(e->value, value)) return e;
  if (e->value != nullptr) t->allocOps->freeEntry(t->allocPriv, e, HT_FREE_VALUE);
  e->value = value;
  return e;
}

PRBool PR_HashTableRemove(PRHashTable *t, const void *key) {
  if (t == nullptr) return PR_FALSE;
  PRHashEntry **link = PR_HashTableRawLookup(t, t->keyHash(key), key);
  if (*link == nullptr) return PR_FALSE;
  PR_HashTableRawRemove(t, link, *link);
  return PR_TRUE;
}

void *PR_HashTableLookup(PRHashTable *t, const void *key) {
  if (t == nullptr) return nullptr;
  PRHashEntry *e = *PR_HashTableRawLookup(t, t->keyHash(key), key);
  return e != nullptr ? e->value : nullptr;
}

// The callback must not use the same table, because the walk holds a link into a chain across each
// call.
intn PR_HashTableEnumerateEntries(PRHashTable *t, PRHashEnumerator f, void *arg) {
  if (t == nullptr || f == nullptr) return 0;
  intn calls = 0;
  PRHashEntry *doomed = nullptr;  // entries set aside for removal
  uint32 n = bucketCount(t);
  for (uint32 i = 0; i < n; i++) {
    PRHashEntry **link = &t->buckets[i];
    for (PRHashEntry *e; (e = *link) != nullptr;) {
      intn verdict = f(e, calls++, arg);
      if (verdict & (HT_ENUMERATE_REMOVE | HT_ENUMERATE_UNLINK)) {
        *link = e->next;
        if (verdict & HT_ENUMERATE_REMOVE) {
          e->next = doomed;
          doomed = e;
        }
      } else {
        link = &e->next;
      }
      // Tested after the unlinking, so one verdict can both remove the entry and stop.
      if (verdict & HT_ENUMERATE_STOP) goto done;
    }
  }
done:
  // Freeing waits until the walk is over because shrinking replaces the array being walked. With
  // 64 buckets and 20 entries, removing 15 shrinks to 32 buckets at 15 entries left and to 16 at
  // 7.
  while (doomed != nullptr) {
    PRHashEntry *e = doomed;
    doomed = e->next;
    t->allocOps->freeEntry(t->allocPriv, e, HT_FREE_ENTRY);
    t->nentries--;
    shrinkIfSparse(t);
  }
  return calls;
}

intn PR_HashTableDump(PRHashTable *t, PRHashEnumerator dump, void *arg) {
  return PR_HashTableEnumerateEntries(t, dump, arg);
}

// Rotates left by 4 bits and mixes in each byte, so early characters are not shifted out: "ab"
// gives 0x61, then 0x610 ^ 0x62 = 0x672.
PRHashNumber PR_HashString(const void *text) {
  PRHashNumber h = 0;
  if (text == nullptr) return h;
  for (auto *s = static_cast<const unsigned char *>(text); *s != 0; s++)
    h = ((h << 4) | (h >> 28)) ^ *s;
  return h;
}

// Nonzero means equal, the reverse of strcmp, as the lookup expects. Null equals only null; it
// hashes to 0 like the empty string, but the two remain different keys.
intn PR_CompareStrings(const void *v1, const void *v2) {
  if (v1 == nullptr || v2 == nullptr) return v1 == v2;
  return std::strcmp(static_cast<const char *>(v1), static_cast<const char *>(v2)) == 0;
}

intn PR_CompareValues(const void *v1, const void *v2) {
  return reinterpret_cast<uintptr_t>(v1) == reinterpret_cast<uintptr_t>(v2);
}
