// jvpool.cpp: identifier string pools (the name-and-type pool, the string
// intern table and the verifier's class names) and name-and-type
// identifiers.
#include "jvpool.h"

#include <stdio.h>
#include <string.h>

#include "basert16/prhost.h"
#include "beanvm16/jvconsole.h"
#include "jvhooks.h"

// Starts null and gets its first table from the first Str2ID call. The pool functions take no lock
// themselves, so the name-and-type functions below hold nameTypeHashLock around each use.
StrIDhash *nameTypeHash = nullptr;

namespace {

// No table takes more strings than this, so a free slot remains and findSlot's loop ends.
constexpr uint32 kFullUsed = STR_ID_TABLE_SIZE * 4 / 5;  // 1602 of 2003

struct Probe {
  uint32 hash;
  uint32 step;
};

Probe probeOf(const StrIDhash *table, const char *s) {
  uint32 h = table->hash(s);
  // The step is 1 to 8, never 0; as 2003 is prime, each step visits every slot before repeating.
  return {h, (h & 7) + 1};
}

// The slot holding s, or the free slot where the probe stopped.
int32 findSlot(const StrIDhash *table, const char *s, Probe p, bool *found) {
  int32 i = static_cast<int32>(p.hash % table->size);
  uint32 key = p.hash & 0xFFFF;
  for (;;) {
    const StrIDSlot &slot = table->entry[i];
    if (slot.name == nullptr) {
      *found = false;
      return i;
    }
    // The stored low 16 bits of the hash screen out most mismatches before the strcmp.
    if (slot.key == key && strcmp(slot.name, s) == 0) {
      *found = true;
      return i;
    }
    // Probing walks downward and wraps at the bottom: from slot 2 with step 5, -3 becomes 2000.
    i -= static_cast<int32>(p.step);
    if (i < 0) i += table->size;
  }
}

StrIDhash *newTable(StrIDhash *last) {
  // Ids run on from table to table, 1 to 2003, then from 2004; 0 stays free to mean failure. Ids
  // are 16 bits wide, so a table whose last id would pass 0xFFFF is refused.
  uint32 base = last == nullptr ? 1 : uint32{last->baseid} + last->size;
  if (base + STR_ID_TABLE_SIZE - 1 > 0xFFFF) return nullptr;  // the pool is full
  auto *table = static_cast<StrIDhash *>(rt_calloc(1, sizeof(StrIDhash)));
  if (table == nullptr) return nullptr;
  table->size = STR_ID_TABLE_SIZE;
  table->hash = stringHash;
  table->baseid = static_cast<uint16>(base);
  if (last == nullptr) {
    table->arena = static_cast<PRArenaPool *>(rt_calloc(1, sizeof(PRArenaPool)));
    if (table->arena == nullptr) {
      rt_free(table);
      return nullptr;
    }
    PR_InitArenaPool(table->arena, "string pool", 4096, 1);
  } else {
    // The whole chain shares the first table's arena. Linking comes after the allocation has
    // succeeded, so a failure leaves the chain as it was.
    table->arena = last->arena;
    last->next = table;
  }
  return table;
}

bool giveParam(StrIDhash *table, int32 slot, uint32 **param) {
  if (param == nullptr) return true;
  // The parameter array is made on first request, zeroed, with one word per slot. The pointer
  // handed out stays good until Str2IDFree.
  if (table->param == nullptr) {
    table->param = static_cast<uint32 *>(rt_calloc(table->size, 4));
    if (table->param == nullptr) return false;
  }
  *param = &table->param[slot];
  return true;
}

bool store(StrIDhash *table, int32 slot, const char *s, uint32 hash, bool16 copy) {
  StrIDSlot &entry = table->entry[slot];
  if (copy) {
    size_t n = strlen(s) + 1;
    auto *mem = static_cast<char *>(PR_ARENA_ALLOCATE(table->arena, n));
    // Failing here leaves the slot free and the count unchanged.
    if (mem == nullptr) return false;
    memcpy(mem, s, n);
    entry.name = mem;
    entry.flags = STR_ID_COPIED;
  } else {
    // Without a copy the pool keeps the caller's pointer, so the string must outlive the pool and
    // stay unchanged.
    entry.name = const_cast<char *>(s);
    entry.flags = 0;
  }
  entry.key = hash & 0xFFFF;
  table->used++;
  return true;
}

}  // namespace

uint32 stringHash(const char *s) {
  uint32 h = 0;
  // Bytes count as signed: 0xE9 adds -23, modulo 2^32. For "ab" the hash is 97 * 37 + 98 = 3687.
  for (; *s != '\0'; ++s) h = h * 37 + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*s)));
  return h;
}

uint16 Str2ID(StrIDhash **pool, const char *s, uint32 **param, bool16 copy) {
  StrIDhash *last = nullptr;
  int32 slot = -1;
  Probe p{};
  StrIDHashProc hashed = nullptr;
  for (StrIDhash *table = *pool; table != nullptr; table = table->next) {
    // The probe depends only on the string and the hash function, so it is reused along the chain
    // while the function stays the same.
    if (table->hash != hashed) {
      p = probeOf(table, s);
      hashed = table->hash;
    }
    bool found;
    slot = findSlot(table, s, p, &found);
    if (found) {
      if (!giveParam(table, slot, param)) return 0;
      return static_cast<uint16>(table->baseid + slot);
    }
    last = table;
  }
  StrIDhash *table = last;
  // Only the last table takes new strings, and slot still holds the free place its search ended
  // on. A full or absent last table calls for a new one.
  if (table == nullptr || table->used >= kFullUsed) {
    table = newTable(last);
    if (table == nullptr) return 0;
    if (*pool == nullptr) *pool = table;
    p = probeOf(table, s);
    // The new table is empty, so the first probed slot is certainly free.
    slot = static_cast<int32>(p.hash % table->size);
  }
  if (!store(table, slot, s, p.hash, copy)) return 0;
  if (!giveParam(table, slot, param)) return 0;
  return static_cast<uint16>(table->baseid + slot);
}

char *ID2Str(StrIDhash *pool, uint16 id, uint32 **param) {
  for (StrIDhash *table = pool; table != nullptr; table = table->next) {
    // The subtraction wraps for an id below baseid, giving a large slot that the size test
    // rejects. Id 2010 gives 2009 in the first table, which is too big, then 2010 - 2004 = 6 in
    // the second.
    uint16 slot = static_cast<uint16>(id - table->baseid);
    if (slot >= table->size) continue;
    if (!giveParam(table, slot, param)) return nullptr;
    return table->entry[slot].name;
  }
  return nullptr;
}

void Str2IDCallback(StrIDhash **pool, void (*callback)(char *, uint32)) {
  for (StrIDhash *table = *pool; table != nullptr; table = table->next)
    for (int32 i = 0; i < table->size; ++i)
      if (table->entry[i].name != nullptr)
        callback(table->entry[i].name, table->param != nullptr ? table->param[i] : 0);
}

void Str2IDFree(StrIDhash **pool) {
  StrIDhash *table = *pool;
  if (table == nullptr) return;
  // The arena is freed once, through the first table, because all tables point to it; copied names
  // die with it.
  PR_FreeArenaPool(table->arena);
  rt_free(table->arena);
  while (table != nullptr) {
    StrIDhash *next = table->next;
    rt_free(table->param);
    rt_free(table);
    table = next;
  }
  *pool = nullptr;
}

namespace {

// A growable scratch buffer for the class names of a signature.
struct Scratch {
  char *text = static_cast<char *>(rt_malloc(10));
  size_t size = 10;
  ~Scratch() { rt_free(text); }
  void fit(size_t n) {
    if (text == nullptr) outOfMemoryExit();
    if (n <= size) return;
    size_t grown = size * 2 >= n ? size * 2 : n;
    // The old contents are dropped, not carried over, so callers must fill the buffer after
    // calling fit.
    rt_free(text);
    text = static_cast<char *>(rt_malloc(grown));
    size = grown;
    if (text == nullptr) outOfMemoryExit();
  }
};

// The loader whose classes the signature names and the system path does not
// hold, or null.
HObject *decoratingLoader(const char *signature, ClassHandle *cb) {
  if (cb == nullptr || unhand_class(cb)->loader == nullptr) return nullptr;
  Scratch scratch;
  for (const char *p = signature; *p != '\0'; ++p) {
    if (*p != 'L') continue;
    const char *end = strchr(p, ';');
    if (end == nullptr) break;
    // Leaves out the 'L' and the ';': for "Lfoo;" the length is 4 - 0 - 1 = 3.
    size_t n = static_cast<size_t>(end - p - 1);
    scratch.fit(n + 1);
    memcpy(scratch.text, p + 1, n);
    scratch.text[n] = '\0';
    if (FindClassFromClass(nullptr, scratch.text, PR_FALSE, nullptr) == nullptr)
      return unhand_class(cb)->loader;
    // Resuming at the ';' keeps an 'L' inside a class name from being taken for the start of
    // another.
    p = end;
  }
  return nullptr;
}

}  // namespace

uint32 NameAndTypeToHash(const char *name, const char *signature, ClassHandle *cb) {
  HObject *loader = decoratingLoader(signature, cb);
  char local[64];
  char *decorated = nullptr;
  const char *interned = name;
  if (loader != nullptr) {
    // Room for 16 hex digits, a space and the terminator, with a byte to spare; names of up to 45
    // characters fit the local buffer.
    size_t need = strlen(name) + 19;
    decorated = need <= sizeof local ? local : static_cast<char *>(rt_malloc(need));
    if (decorated == nullptr) outOfMemoryExit();
    // The loader's address as a prefix gives equal names under different loaders different ids.
    snprintf(decorated, need, "%lX %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(loader)), name);
    interned = decorated;
  }
  sysMonitorEnter(nameTypeHashLock);
  uint16 sig = Str2ID(&nameTypeHash, signature, nullptr, PR_TRUE);
  // Copying is required here, since interned may point into a buffer that ends with this call.
  uint16 id = Str2ID(&nameTypeHash, interned, nullptr, PR_TRUE);
  sysMonitorExit(nameTypeHashLock);
  if (decorated != nullptr && decorated != local) rt_free(decorated);
  if (sig == 0 || id == 0) outOfMemoryExit();
  // The signature id fills the high half and the name id the low half, as IDToType and IDToName
  // expect.
  return (uint32{sig} << 16) | id;
}

char *IDToName(uint32 id) {
  sysMonitorEnter(nameTypeHashLock);
  char *name = ID2Str(nameTypeHash, static_cast<uint16>(id & 0xFFFF), nullptr);
  sysMonitorExit(nameTypeHashLock);
  if (name == nullptr) return nullptr;
  char *space = strchr(name, ' ');
  // Skips the loader prefix, if there is one; the result points into the pool's own memory, so
  // callers must not free it.
  return space != nullptr ? space + 1 : name;
}

char *IDToType(uint32 id) {
  sysMonitorEnter(nameTypeHashLock);
  char *type = ID2Str(nameTypeHash, static_cast<uint16>(id >> 16), nullptr);
  sysMonitorExit(nameTypeHashLock);
  return type;
}

void outOfMemoryExit(void) {
  ConsolePrintf(consoleErrorStream, "**Out of memory, exiting**\n");
  sysExit(1);
}
