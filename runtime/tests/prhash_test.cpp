/*
 * Exercises the hash table through its public calls and, where a case needs it, through its raw
 * links, buckets and shift. Most cases build a table whose keys and values are plain numbers
 * dressed as pointers, load it with fill and then compare entry count, bucket count and lookups
 * with worked-out figures. Allocation is observed by handing the table a Counting record, which
 * the hooks reach through their arg pointer. That record has to outlive the table, because
 * PR_HashTableDestroy still calls the hooks.
 */
#include "basert16/prhash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const void *key(uintptr_t n) { return reinterpret_cast<const void *>(n); }
void *val(uintptr_t n) { return reinterpret_cast<void *>(n); }
PRHashNumber hashNumber(const void *k) { return static_cast<PRHashNumber>(reinterpret_cast<uintptr_t>(k)); }
PRHashNumber hashZero(const void *) { return 0; }

// Reads the size back from the table's shift: a shift of 28 gives 1 << 4 = 16 buckets, and a shift
// of 16 gives 65536.
uint32 buckets(const PRHashTable *t) { return 1u << (32 - t->shift); }

// An allocator that counts what passes through it and can refuse table
// storage on request.
struct Counting {
  int tables = 0, tableFrees = 0, entries = 0, entryFrees = 0, valueFrees = 0;
  bool refuseTables = false;
  std::vector<void *> freedValues;
};

void *countAllocTable(void *arg, size_t size) {
  auto *c = static_cast<Counting *>(arg);
  // A refused request returns before it is counted, so tables and tableFrees still balance after a
  // failure.
  if (c->refuseTables) return nullptr;
  c->tables++;
  return std::malloc(size);
}
void countFreeTable(void *arg, void *block) {
  static_cast<Counting *>(arg)->tableFrees++;
  std::free(block);
}
// Ignores refuseTables on purpose of the split: a failed add under refusal is then due to table
// storage and not to the entry.
PRHashEntry *countAllocEntry(void *arg, const void *) {
  static_cast<Counting *>(arg)->entries++;
  return static_cast<PRHashEntry *>(std::malloc(sizeof(PRHashEntry)));
}
// HT_FREE_ENTRY gives the entry's memory back; any other request concerns the value alone and
// leaves the entry in use. Values here are made-up addresses, so they are recorded and not passed
// to free.
void countFreeEntry(void *arg, PRHashEntry *e, uintn what) {
  auto *c = static_cast<Counting *>(arg);
  if (what == HT_FREE_ENTRY) {
    c->entryFrees++;
    std::free(e);
  } else {
    c->valueFrees++;
    c->freedValues.push_back(e->value);
  }
}
const PRHashAllocOps kCountingOps = {countAllocTable, countFreeTable, countAllocEntry,
                                     countFreeEntry};

PRHashTable *numberTable(uint32 hint, Counting *c = nullptr) {
  return PR_NewHashTable(hint, hashNumber, PR_CompareValues, PR_CompareValues,
                         c != nullptr ? &kCountingOps : nullptr, c);
}

// Adds keys from up to but not including to, with value key + 1. The offset gives key 0 a non-null
// value, so a null lookup can mean a missing key. A failed ASSERT here leaves fill but not the
// test that called it.
void fill(PRHashTable *t, uintptr_t from, uintptr_t to) {
  for (uintptr_t i = from; i < to; i++) ASSERT_NE(PR_HashTableAdd(t, key(i), val(i + 1)), nullptr);
}

}  // namespace

TEST(HashTable, SizeHintsGiveBucketCounts) {
  // Hints round up to a power of two with a floor of 16, so 17 gives 32 and 1000 gives 1024. 8193
  // would need 16384 buckets, past the 8192 a new table may have, and 0 in the second column
  // stands for that refusal. The two largest hints have no 32-bit power of two above them, so
  // rounding must not wrap them into a small size.
  const struct { uint32 hint, buckets; } cases[] = {
      {0, 16}, {1, 16}, {16, 16}, {17, 32}, {1000, 1024}, {8192, 8192},
      {8193, 0}, {16000, 0}, {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
  for (const auto &c : cases) {
    Counting counts;
    PRHashTable *t = numberTable(c.hint, &counts);
    if (c.buckets == 0) {
      EXPECT_EQ(t, nullptr) << c.hint;
      EXPECT_EQ(counts.tables, counts.tableFrees) << "nothing stays allocated";
      continue;
    }
    ASSERT_NE(t, nullptr) << c.hint;
    EXPECT_EQ(buckets(t), c.buckets) << c.hint;
    EXPECT_EQ(t->nentries, 0);
    PR_HashTableDestroy(t);
    EXPECT_EQ(counts.tables, counts.tableFrees);
  }
}

TEST(HashTable, AddLookupRemove) {
  PRHashTable *t = PR_NewHashTable(0, PR_HashString, PR_CompareStrings, PR_CompareValues,
                                   nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  char one[] = "one", two[] = "two";
  PRHashEntry *e = PR_HashTableAdd(t, "alpha", one);
  ASSERT_NE(e, nullptr);
  // The entry keeps the key's whole hash, not the bucket number taken from it.
  EXPECT_EQ(e->keyHash, PR_HashString("alpha"));
  EXPECT_NE(PR_HashTableAdd(t, "beta", two), nullptr);
  EXPECT_EQ(t->nentries, 2);
  char probe[] = "alpha";  // another copy of the key
  EXPECT_EQ(PR_HashTableLookup(t, probe), one);
  EXPECT_EQ(PR_HashTableLookup(t, "gamma"), nullptr);
  EXPECT_EQ(PR_HashTableRemove(t, "alpha"), PR_TRUE);
  // A second removal of the same key reports PR_FALSE and must leave the count alone, which the
  // final nentries of 1 confirms.
  EXPECT_EQ(PR_HashTableRemove(t, "alpha"), PR_FALSE);
  EXPECT_EQ(PR_HashTableLookup(t, "alpha"), nullptr);
  EXPECT_EQ(PR_HashTableLookup(t, "beta"), two);
  EXPECT_EQ(t->nentries, 1);
  PR_HashTableDestroy(t);
}

TEST(HashTable, UpdatingAKeyFreesTheOldValueOnlyWhenItDiffers) {
  Counting counts;
  PRHashTable *t = numberTable(0, &counts);
  PRHashEntry *e = PR_HashTableAdd(t, key(1), val(100));
  // Adding an existing key hands back the same entry. Storing the value it already holds must not
  // free it, or the entry would be left pointing at freed memory.
  EXPECT_EQ(PR_HashTableAdd(t, key(1), val(100)), e);
  EXPECT_EQ(counts.valueFrees, 0);
  EXPECT_EQ(PR_HashTableAdd(t, key(1), val(200)), e);
  EXPECT_EQ(counts.valueFrees, 1);
  EXPECT_EQ(counts.freedValues, std::vector<void *>{val(100)});
  EXPECT_EQ(e->value, val(200));
  // A null old value is not freed.
  PR_HashTableAdd(t, key(2), nullptr);
  PR_HashTableAdd(t, key(2), val(5));
  EXPECT_EQ(counts.valueFrees, 1);
  EXPECT_EQ(t->nentries, 2);
  // Five adds over two keys made two entries, since updates reuse the entry in place.
  EXPECT_EQ(counts.entries, 2);
  PR_HashTableDestroy(t);
  EXPECT_EQ(counts.entryFrees, 2);
  EXPECT_EQ(counts.tables, counts.tableFrees);
}

TEST(HashTable, GrowsAtSevenEighthsAndShrinksBelowAQuarter) {
  PRHashTable *t = numberTable(0);
  // 16 buckets take 16 * 7 / 8 = 14 entries before the next add has to grow the table.
  fill(t, 0, 14);
  EXPECT_EQ(buckets(t), 16u);
  fill(t, 14, 15);  // the 15th entry grows the table first
  EXPECT_EQ(buckets(t), 32u);
  for (uintptr_t i = 0; i < 15; i++) EXPECT_EQ(PR_HashTableLookup(t, key(i)), val(i + 1));

  // Removing seven of 15 leaves 8, which equals 32 / 4 and is not below it, so the size must hold.
  for (uintptr_t i = 8; i < 15; i++) PR_HashTableRemove(t, key(i));
  EXPECT_EQ(t->nentries, 8);
  EXPECT_EQ(buckets(t), 32u);
  PR_HashTableRemove(t, key(7));  // 7 < 32 / 4
  EXPECT_EQ(buckets(t), 16u);
  for (uintptr_t i = 0; i < 7; i++) EXPECT_EQ(PR_HashTableLookup(t, key(i)), val(i + 1));
  for (uintptr_t i = 0; i < 7; i++) PR_HashTableRemove(t, key(i));
  EXPECT_EQ(buckets(t), 16u);  // never below 16
  EXPECT_EQ(t->nentries, 0);
  PR_HashTableDestroy(t);
}

// A table grows past the 8192 buckets a new one may have, to 65536, and
// then takes entries until its 16-bit count is full.
TEST(HashTable, ATableGrowsUntilItsCountIsFullThenRefusesAnotherEntry) {
  Counting counts;  // entries from the C heap: the global heap's handles would run out first
  PRHashTable *t = numberTable(16, &counts);
  // 8192 * 7 / 8 = 7168, so the 7169th entry is the one that doubles the table to 16384.
  fill(t, 0, 7169);
  EXPECT_EQ(buckets(t), 16384u);
  fill(t, 7169, 65535);
  EXPECT_EQ(buckets(t), 65536u);
  EXPECT_EQ(t->nentries, 65535);
  // One more entry would wrap the 16-bit count from 65535 to 0, so the add must fail and change
  // nothing.
  EXPECT_EQ(PR_HashTableAdd(t, key(99999), val(1)), nullptr);
  EXPECT_EQ(t->nentries, 65535);
  EXPECT_EQ(PR_HashTableLookup(t, key(99999)), nullptr);
  // Samples the first key, the last key added before the growth to 16384, and the last key of all,
  // so entries that were rehashed and entries that came late are both covered.
  for (uintptr_t i : {uintptr_t{0}, uintptr_t{7167}, uintptr_t{65534}})
    EXPECT_EQ(PR_HashTableLookup(t, key(i)), val(i + 1)) << i;
  PR_HashTableDestroy(t);
}

TEST(HashTable, FailedGrowthOrShrinkLeavesTheTableAsItWas) {
  Counting counts;
  PRHashTable *t = numberTable(0, &counts);
  fill(t, 0, 14);
  counts.refuseTables = true;
  // With 14 entries in 16 buckets this add must grow first. The growth fails, so the add fails
  // too, and no entry may be left behind, as the entry counts at the end confirm.
  EXPECT_EQ(PR_HashTableAdd(t, key(14), val(1)), nullptr);
  EXPECT_EQ(t->nentries, 14);
  EXPECT_EQ(buckets(t), 16u);
  counts.refuseTables = false;
  fill(t, 14, 15);
  ASSERT_EQ(buckets(t), 32u);
  counts.refuseTables = true;
  // Leaves 3 entries, under the 32 / 4 = 8 that would normally halve the table. Removal still has
  // to work when the smaller bucket array cannot be had.
  for (uintptr_t i = 0; i < 12; i++) PR_HashTableRemove(t, key(i));
  EXPECT_EQ(buckets(t), 32u);  // the shrink could not happen
  for (uintptr_t i = 12; i < 15; i++) EXPECT_EQ(PR_HashTableLookup(t, key(i)), val(i + 1));
  PR_HashTableDestroy(t);
  EXPECT_EQ(counts.entries, counts.entryFrees);
}

TEST(HashTable, RawLookupMovesAHitToTheFrontOfItsChain) {
  // Every key hashes alike, so all share one chain.
  PRHashTable *t = PR_NewHashTable(0, hashZero, PR_CompareValues, PR_CompareValues, nullptr,
                                   nullptr);
  // Leaves the chain as 1, 2, 3.
  fill(t, 1, 4);  // each new key goes at the end of the one chain
  PRHashEntry **head = PR_HashTableRawLookup(t, 0, key(1));
  ASSERT_NE(*head, nullptr);
  EXPECT_EQ((*head)->key, key(1));
  // The hit moves key 2 ahead of key 1, so the chain becomes 2, 1, 3. The link returned is where
  // the entry hangs after the move.
  PRHashEntry **link = PR_HashTableRawLookup(t, 0, key(2));
  EXPECT_EQ(link, head);  // the bucket slot itself
  EXPECT_EQ((*head)->key, key(2));
  EXPECT_EQ((*head)->next->key, key(1));
  // A miss gives the chain's final null link.
  PRHashEntry **end = PR_HashTableRawLookup(t, 0, key(9));
  EXPECT_EQ(*end, nullptr);
  // A raw add takes the link of a preceding miss and hooks the new entry in there, so nothing may
  // reorder the chain between the two calls.
  PRHashEntry *e = PR_HashTableRawAdd(t, end, 0, key(9), val(9));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(PR_HashTableLookup(t, key(9)), val(9));
  // The link is looked up afresh because end was taken before the entry was added and the lookup
  // above can have moved it.
  PR_HashTableRawRemove(t, PR_HashTableRawLookup(t, 0, key(9)), e);
  EXPECT_EQ(PR_HashTableLookup(t, key(9)), nullptr);
  EXPECT_EQ(t->nentries, 3);
  PR_HashTableDestroy(t);
}

namespace {
// Collects what the enumerator passes to visit and holds its answers: verdictFirst for index 0,
// verdictRest for later entries. firstEntry lets a test reach an entry that has been unlinked from
// the table.
struct Visit {
  std::vector<uintptr_t> keys;
  std::vector<intn> indexes;
  PRHashEntry *firstEntry = nullptr;
  intn verdictFirst = HT_ENUMERATE_NEXT;
  intn verdictRest = HT_ENUMERATE_NEXT;
};
intn visit(PRHashEntry *e, intn index, void *arg) {
  auto *v = static_cast<Visit *>(arg);
  // The key is copied out during the call, since a removing verdict lets the table free the entry
  // afterwards.
  v->keys.push_back(reinterpret_cast<uintptr_t>(e->key));
  v->indexes.push_back(index);
  if (index == 0) v->firstEntry = e;
  return index == 0 ? v->verdictFirst : v->verdictRest;
}
}  // namespace

TEST(HashTable, EnumerationVisitsBucketsInOrderWithARunningIndex) {
  PRHashTable *t = numberTable(0);
  fill(t, 0, 10);
  std::vector<uintptr_t> expected;
  // Walks the chains directly, because lookups would reorder them and spoil the expected order.
  for (uint32 b = 0; b < buckets(t); b++)
    for (PRHashEntry *e = t->buckets[b]; e != nullptr; e = e->next)
      expected.push_back(reinterpret_cast<uintptr_t>(e->key));
  Visit v;
  EXPECT_EQ(PR_HashTableEnumerateEntries(t, visit, &v), 10);
  EXPECT_EQ(v.keys, expected);
  EXPECT_EQ(v.indexes, (std::vector<intn>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  Visit dumped;
  EXPECT_EQ(PR_HashTableDump(t, visit, &dumped), 10);
  EXPECT_EQ(dumped.keys, expected);
  PR_HashTableDestroy(t);
}

TEST(HashTable, EnumerationVerdicts) {
  // One case per row: the verdicts for the first and the later entries, then the calls made, the
  // count left, the entries freed and whether the first key can still be found. Stop and remove
  // combine, so the first row removes one entry and ends after a single call.
  struct Row {
    intn first, rest;
    intn calls, entriesLeft, entryFrees;
    bool firstStillFound;
  };
  const Row rows[] = {
      {HT_ENUMERATE_STOP | HT_ENUMERATE_REMOVE, 0, 1, 9, 1, false},
      {HT_ENUMERATE_STOP, 0, 1, 10, 0, true},
      {HT_ENUMERATE_REMOVE, 0, 10, 9, 1, false},
      // Unlinked only: out of its chain, not freed, still counted.
      {HT_ENUMERATE_UNLINK, 0, 10, 10, 0, false},
      {HT_ENUMERATE_NEXT, HT_ENUMERATE_REMOVE, 10, 1, 9, true},
  };
  for (const Row &r : rows) {
    Counting counts;
    PRHashTable *t = numberTable(0, &counts);
    fill(t, 0, 10);
    Visit v;
    v.verdictFirst = r.first;
    v.verdictRest = r.rest;
    EXPECT_EQ(PR_HashTableEnumerateEntries(t, visit, &v), r.calls) << r.first << "/" << r.rest;
    EXPECT_EQ(t->nentries, r.entriesLeft) << r.first << "/" << r.rest;
    EXPECT_EQ(counts.entryFrees, r.entryFrees) << r.first << "/" << r.rest;
    EXPECT_EQ(PR_HashTableLookup(t, key(v.keys[0])) != nullptr, r.firstStillFound);
    // Frees the entries still in chains. One that was merely unlinked is out of reach here, so it
    // has to be freed separately for the ten allocations to balance.
    PR_HashTableDestroy(t);
    // An entry unlinked alone now belongs to the caller.
    if (r.first == HT_ENUMERATE_UNLINK) countFreeEntry(&counts, v.firstEntry, HT_FREE_ENTRY);
    EXPECT_EQ(counts.entries, counts.entryFrees);
  }
}

TEST(HashTable, RemovingDuringEnumerationShrinksTheTable) {
  PRHashTable *t = numberTable(0);
  fill(t, 0, 20);
  ASSERT_EQ(buckets(t), 32u);
  Visit v;
  v.verdictFirst = v.verdictRest = HT_ENUMERATE_REMOVE;
  // A result of 20 shows that shrinking does not make the walk skip or repeat entries.
  EXPECT_EQ(PR_HashTableEnumerateEntries(t, visit, &v), 20);
  EXPECT_EQ(t->nentries, 0);
  EXPECT_EQ(buckets(t), 16u);
  PR_HashTableDestroy(t);
}

TEST(HashTable, StringHashAndComparisons) {
  // The hash rotates left by four bits and XORs in the next character: "ab" gives 0x610 ^ 0x62 =
  // 0x672. Ten characters push bits off the top, which must come back at the bottom. The last case
  // needs unsigned characters, 0xff0 ^ 0x80 = 0xf70; sign extension would give 0x7f.
  const struct { const char *text; PRHashNumber hash; } cases[] = {
      {"", 0}, {"a", 0x61}, {"ab", 0x672}, {"abcdefghij", 0x5230188e}, {"\xff\x80", 0xf70}};
  for (const auto &c : cases) EXPECT_EQ(PR_HashString(c.text), c.hash) << c.text;
  // A separate array has another address than the literal, so equality must come from the
  // characters.
  char copy[] = "same";
  EXPECT_EQ(PR_CompareStrings("same", copy), 1);
  EXPECT_EQ(PR_CompareStrings("same", "Same"), 0);
  EXPECT_EQ(PR_CompareValues(val(7), val(7)), 1);
  EXPECT_EQ(PR_CompareValues(val(7), val(8)), 0);
}

TEST(HashTable, NullTableIsRefusedQuietly) {
  EXPECT_EQ(PR_HashTableAdd(nullptr, key(1), val(1)), nullptr);
  EXPECT_EQ(PR_HashTableLookup(nullptr, key(1)), nullptr);
  EXPECT_EQ(PR_HashTableRemove(nullptr, key(1)), PR_FALSE);
  EXPECT_EQ(PR_HashTableRawLookup(nullptr, 1, key(1)), nullptr);
  EXPECT_EQ(PR_HashTableRawAdd(nullptr, nullptr, 1, key(1), val(1)), nullptr);
  PR_HashTableRawRemove(nullptr, nullptr, nullptr);
  EXPECT_EQ(PR_HashTableEnumerateEntries(nullptr, visit, nullptr), 0);
  PR_HashTableDestroy(nullptr);
  EXPECT_EQ(PR_HashString(nullptr), 0u);
}
