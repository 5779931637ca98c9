// jvresolve.cpp: resolution of constant-pool entries and the Java string
// intern table (see link/jvlink.h).

#include <cstring>

#include "basert16/prarena.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jvpool.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

namespace {

constexpr const char kIllegalAccess[] = "java/lang/IllegalAccessError";
constexpr const char kNoSuchMethod[] = "java/lang/NoSuchMethodError";
// Bounds the whole message raiseAbout builds, dotted class name and detail together.
constexpr size_t kMessageBuffer = 512;

// The intern table: UTF-8 text -> String handle, open addressing over a
// power-of-two capacity kept at most three quarters full.  Its own table
// rather than an identifier pool, whose 16-bit identifiers would cap the
// number of distinct texts.
struct InternSlot {
  char *text; /* null when free; a copy in the texts' arena */
  uint32 hash;
  uint32 string; /* the String handle, 0 until made */
};
// Callers touch this table only while holding stringInternLock. Entries are added and never
// removed, and a string word changes once, from 0 to a handle, so two lookups of one text agree.
// Growing moves the slots but leaves the text copies where they are.
struct InternTable {
  InternSlot *slots = nullptr;
  uint32 capacity = 0, used = 0;
  PRArenaPool texts; /* one block per text would soon use up the heap's handles */
  bool textsReady = false;
};
InternTable g_interned;

constexpr uint32 kFirstInternCapacity = 1024;

// Returns the slot holding the text or the free slot where it belongs. The loop ends only because
// some slot is always free, which internSlot ensures by growing at three quarters full. With 1024
// slots, hash 0x1403 starts at slot 3, and a run past slot 1023 continues at 0.
InternSlot *probe(InternSlot *slots, uint32 capacity, const char *text, uint32 hash) {
  for (uint32 i = hash & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
    InternSlot *slot = &slots[i];
    // Comparing the stored hash first spares a strcmp for most colliding texts; equal hashes still
    // need it, as different texts can share one.
    if (slot->text == nullptr || (slot->hash == hash && std::strcmp(slot->text, text) == 0)) return slot;
  }
}

// Doubles the table, or makes the first one, by probing every used slot into a fresh array. The
// old array stays in place until the new one is full, so a failed allocation loses nothing. After
// success, a slot pointer obtained earlier points into freed memory.
bool growInterned() {
  const uint32 capacity = g_interned.capacity == 0 ? kFirstInternCapacity : 2 * g_interned.capacity;
  // Doubling 0x80000000 wraps to 0 in 32 bits, which shows up here as a capacity smaller than the
  // old one.
  if (capacity < g_interned.capacity) return false;
  // rt_calloc takes 16-bit factors; the table outgrows them.
  const size_t bytes = size_t{capacity} * sizeof(InternSlot);
  auto *slots = static_cast<InternSlot *>(rt_malloc(bytes));
  if (slots == nullptr) return false;
  std::memset(slots, 0, bytes);
  for (uint32 i = 0; i < g_interned.capacity; ++i) {
    const InternSlot &old = g_interned.slots[i];
    if (old.text != nullptr) *probe(slots, capacity, old.text, old.hash) = old;
  }
  rt_free(g_interned.slots);
  g_interned.slots = slots;
  g_interned.capacity = capacity;
  return true;
}

// The intern table's value word of `text` (added when absent), or null
// when memory ran out; the caller holds "String intern lock".
uint32 *internSlot(const char *text) {
  // Runs before the lookup, so even a text already present can trigger growth. With 1024 slots,
  // 767 used gives 3072 > 3072, false, and the table stays; 768 used gives 3076 > 3072 and it
  // doubles. A capacity of 0 always grows, which makes the first table.
  if (4 * (g_interned.used + 1) > 3 * g_interned.capacity && !growInterned()) return nullptr;
  const uint32 hash = stringHash(text);
  InternSlot *slot = probe(g_interned.slots, g_interned.capacity, text, hash);
  if (slot->text == nullptr) {
    if (!g_interned.textsReady) {
      PR_InitArenaPool(&g_interned.texts, "interned texts", 8192, 1);
      g_interned.textsReady = true;
    }
    const size_t n = std::strlen(text) + 1;
    // The slot is filled only after the copy exists, so running out of memory here leaves it free
    // and the count unchanged.
    auto *copy = static_cast<char *>(PR_ArenaAllocate(&g_interned.texts, static_cast<uint32>(n)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, n);
    *slot = InternSlot{copy, hash, 0};
    ++g_interned.used;
  }
  return &slot->string;
}

uint8 *tagsOf(cp_item *pool) { return ConstantPoolTags(pool); }

bool isResolved(cp_item *pool, uint32 index) { return (tagsOf(pool)[index] & CONSTANT_POOL_ENTRY_RESOLVED) != 0; }

void markResolved(cp_item *pool, uint32 index) { tagsOf(pool)[index] |= CONSTANT_POOL_ENTRY_RESOLVED; }

// A new String of the UTF-8 text, made with access checks off.
Hjava_lang_String *constructString(const char *text) {
  // The count sizes the buffer, with one unit as the minimum so that an empty text does not ask
  // for a block of zero bytes. The length the conversion reports, not the count, is what goes on
  // to the array and the constructor.
  const int32 count = utfCharCount(text);
  auto *chars = static_cast<unicode *>(rt_malloc(static_cast<size_t>(count > 0 ? count : 1) * sizeof(unicode)));
  if (chars == nullptr) return nullptr;
  int32 length = 0;
  utfToUnicode(text, chars, count, &length);
  HArray *array = makeJavaCharArray(chars, length);
  rt_free(chars);
  if (array == nullptr) return nullptr;
  return execute_java_constructor(reinterpret_cast<ExecEnv *>(-1), "java/lang/String", classJavaLangString, "(II[C)",
                                  0, length, array);
}

// The one String of a constant's text: the interned one, else a new one
// stored unless another thread stored one first.
Hjava_lang_String *internedConstant(ExecEnv *ee, const char *text) {
  // The lock is dropped before the String is made, since that runs a Java constructor. Two threads
  // may therefore both make one; the second locked section lets the first to store win, and the
  // other's String is simply not used.
  sysMonitorEnter(stringInternLock);
  uint32 *slot = internSlot(text);
  Hjava_lang_String *existing = slot != nullptr ? reinterpret_cast<Hjava_lang_String *>(*slot) : nullptr;
  sysMonitorExit(stringInternLock);
  if (slot == nullptr) {
    SignalOutOfMemory();
    return nullptr;
  }
  if (existing != nullptr) return existing;
  Hjava_lang_String *made = constructString(text);
  if (made == nullptr) {
    // A constructor that threw has left its own exception, which must not be replaced; out of
    // memory is raised only when nothing is pending.
    if (!exceptionOccurred(ee)) SignalOutOfMemory();
    return nullptr;
  }
  // Found again: the table may have grown while the lock was not held.
  sysMonitorEnter(stringInternLock);
  slot = internSlot(text);
  if (slot != nullptr && *slot == 0) *slot = reinterpret_cast<uint32>(made);
  Hjava_lang_String *winner = slot != nullptr ? reinterpret_cast<Hjava_lang_String *>(*slot) : nullptr;
  sysMonitorExit(stringInternLock);
  if (winner == nullptr) SignalOutOfMemory();
  return winner;
}

// Replaces the entry's name index with the class handle. The name is read first, because the same
// word is overwritten on success. On failure the entry stays unresolved, so a later attempt starts
// afresh.
bool resolveClassEntry(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee) {
  const char *name = pool[pool[index].u].utf8;
  ClassHandle *found = FindClassFromClass(ee, name, PR_TRUE, current);
  // Looking up the class can run Java code, which may resolve this same entry before control
  // returns. The word then already holds a handle, and the result is taken as it is.
  if (isResolved(pool, index)) return true;
  if (found == nullptr) {
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", name);
    return false;
  }
  if (!VerifyClassAccess(current, found, PR_TRUE)) {
    SignalError(ee, kIllegalAccess, name);
    return false;
  }
  pool[index].clazz = found;
  markResolved(pool, index);
  return true;
}

bool resolveEntry(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee);

// A member reference's parts: its class and its name and type.
struct MemberRef {
  ClassHandle *clazz;
  uint32 id;
  const char *name, *signature;
};

// Splits the reference word into two pool indexes, resolves both entries and fills in ref. A word
// of 0x00050009 names class entry 5 and name-and-type entry 9. On failure an exception has been
// raised and ref must not be used.
bool resolveMemberParts(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee, MemberRef *ref) {
  const uint32 classIndex = pool[index].u >> 16, natIndex = pool[index].u & 0xFFFF;
  // The resolved bit is masked off because several references may share one name-and-type entry,
  // resolved by an earlier one. The check comes before resolving, so an entry of another kind is
  // not resolved as a side effect.
  if ((tagsOf(pool)[natIndex] & ~CONSTANT_POOL_ENTRY_RESOLVED) != CONSTANT_NameAndType) {
    SignalError(ee, kIllegalAccess, "bad constant pool");
    return false;
  }
  if (!resolveEntry(current, pool, classIndex, ee) || !resolveEntry(current, pool, natIndex, ee)) return false;
  // resolveEntry accepts any kind of entry, so its success alone does not prove that a class
  // handle is stored here.
  if (tagsOf(pool)[classIndex] != (CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED)) {
    SignalError(ee, kIllegalAccess, "bad constant pool");
    return false;
  }
  ref->clazz = pool[classIndex].clazz;
  // After resolution this word is the identifier of the name and type together, so the searches
  // below compare one number instead of two strings.
  ref->id = pool[natIndex].u;
  ref->name = IDToName(ref->id);
  ref->signature = IDToType(ref->id);
  return true;
}

// Raises `error` with the dotted class name followed by the formatted
// detail.
void raiseAbout(ExecEnv *ee, const char *error, ClassHandle *cb, const char *format, const MemberRef &ref) {
  char text[kMessageBuffer];
  ClassNameToDotted(unhand_class(cb)->name, text, sizeof text);
  // The detail starts on the class name's terminator and is told only how many bytes remain. Name
  // and signature are always passed in that order, so a format may use at most two %s.
  const size_t used = std::strlen(text);
  vmFormatString(text + used, static_cast<int32>(sizeof text - used), format, ref.name, ref.signature);
  SignalError(ee, error, text);
}

// Starts at the referenced class and climbs, so a field redeclared in a subclass is found before
// the superclass's one.
FieldBlock *findField(const MemberRef &ref) {
  for (ClassHandle *k = ref.clazz; k != nullptr; k = unhand_class(k)->superclass) {
    ClassBlock *c = unhand_class(k);
    for (uint16 i = 0; i < c->fields_count; ++i)
      if (c->fields[i].ID == ref.id) return &c->fields[i];
  }
  return nullptr;
}

MethodBlock *findMethod(const MemberRef &ref) {
  for (ClassHandle *k = ref.clazz; k != nullptr; k = unhand_class(k)->superclass) {
    ClassBlock *c = unhand_class(k);
    for (uint16 i = 0; i < c->methods_count; ++i)
      if (c->methods[i].fb.ID == ref.id) return &c->methods[i];
  }
  return nullptr;
}

// Answers the method block of the interface that declares the method, not of an implementation.
MethodBlock *findInterfaceMethod(const MemberRef &ref) {
  const auto *table = static_cast<const ImethodTable *>(unhand_class(ref.clazz)->imethodtable);
  if (table == nullptr) return nullptr;
  for (uint32 i = 0; i < table->icount; ++i) {
    ClassBlock *c = unhand_class(table->itable[i].classdescriptor);
    for (uint16 m = 0; m < c->methods_count; ++m)
      if (c->methods[m].fb.ID == ref.id) return &c->methods[m];
  }
  return nullptr;
}

bool resolveFieldref(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee) {
  MemberRef ref{};
  if (!resolveMemberParts(current, pool, index, ee, &ref)) return false;
  FieldBlock *f = findField(ref);
  if (f == nullptr) {
    raiseAbout(ee, "java/lang/NoSuchFieldError", ref.clazz, ": field %s %s not found", ref);
    return false;
  }
  // Access is judged against the class that declares the field, while the message names the class
  // the reference was written against.
  if (!VerifyFieldAccess(current, f->clazz, f->access, PR_TRUE)) {
    raiseAbout(ee, kIllegalAccess, ref.clazz, ".%s %s", ref);
    return false;
  }
  pool[index].p = f;
  markResolved(pool, index);
  return true;
}

bool resolveMethodref(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee, bool throughInterfaces) {
  MemberRef ref{};
  if (!resolveMemberParts(current, pool, index, ee, &ref)) return false;
  MethodBlock *m = throughInterfaces ? findInterfaceMethod(ref) : findMethod(ref);
  // Constructors are not inherited: if Sub has no matching <init> but its superclass does,
  // findMethod returns the superclass's, and comparing the declaring class turns that into
  // NoSuchMethodError.
  if (m == nullptr || (!throughInterfaces && m->fb.clazz != ref.clazz && std::strcmp(m->fb.name, "<init>") == 0)) {
    raiseAbout(ee, kNoSuchMethod, ref.clazz, ": method %s %s not found", ref);
    return false;
  }
  if (!throughInterfaces && !VerifyFieldAccess(current, m->fb.clazz, m->fb.access, PR_TRUE)) {
    raiseAbout(ee, kIllegalAccess, ref.clazz, ".%s %s", ref);
    return false;
  }
  pool[index].p = m;
  markResolved(pool, index);
  return true;
}

// Dispatches on the kind of entry and does nothing for one already resolved. The value is always
// written before the resolved bit, so a set bit means the word holds its final form. Member
// references come back here for their class and name-and-type entries.
bool resolveEntry(ClassHandle *current, cp_item *pool, uint32 index, ExecEnv *ee) {
  if (isResolved(pool, index)) return true;
  switch (tagsOf(pool)[index]) {
    case CONSTANT_Class:
      return resolveClassEntry(current, pool, index, ee);
    case CONSTANT_String: {
      Hjava_lang_String *s = internedConstant(ee, pool[pool[index].u].utf8);
      if (s == nullptr) return false;
      pool[index].p = s;
      markResolved(pool, index);
      return true;
    }
    case CONSTANT_NameAndType: {
      const uint32 nat = pool[index].u;
      // The two string indexes are replaced by the identifier, so they must be read first, and a
      // second conversion would take the identifier for indexes. The resolved bit prevents that.
      pool[index].u = NameAndTypeToHash(pool[nat >> 16].utf8, pool[nat & 0xFFFF].utf8, current);
      markResolved(pool, index);
      return true;
    }
    case CONSTANT_Fieldref:
      return resolveFieldref(current, pool, index, ee);
    case CONSTANT_Methodref:
      return resolveMethodref(current, pool, index, ee, false);
    case CONSTANT_InterfaceMethodref:
      return resolveMethodref(current, pool, index, ee, true);
    default:
      // Kinds not listed need no conversion; their words are left alone and only marked.
      markResolved(pool, index);
      return true;
  }
}

}  // namespace

// Resolves on behalf of the class whose method is running in the current frame, and holds that
// class's monitor so that its threads resolve one at a time. Without such a frame there is no
// class to lock, and lookups and access checks receive null.
bool16 ResolveConstant(cp_item *pool, uint32 index, ExecEnv *ee, uint32) {
  if (ee == nullptr) ee = EE();
  ClassHandle *current = nullptr;
  if (ee != nullptr && ee->currentFrame != nullptr && ee->currentFrame->method != nullptr)
    current = ee->currentFrame->method->fb.clazz;
  if (current == nullptr) return resolveEntry(nullptr, pool, index, ee);
  monitorEnter(current);
  const bool ok = resolveEntry(current, pool, index, ee);
  monitorExit(current);
  return ok;
}

// Differs from ResolveConstant in taking both the pool and the requesting class from cb, whatever
// method is running.
bool16 ResolveConstantOfClass(ClassHandle *cb, uint32 index, ExecEnv *ee, uint32) {
  if (ee == nullptr) ee = EE();
  monitorEnter(cb);
  const bool ok = resolveEntry(cb, unhand_class(cb)->constantpool, index, ee);
  monitorExit(cb);
  return ok;
}

// Checks the entry and the text it refers to before resolving. A wrong kind or a bad text index
// gives PR_FALSE without raising an exception, whereas a failed resolution leaves one pending. The
// index itself must already lie within the pool.
bool16 ResolveStringConstant(ClassBlock *cb, uint32 index, ExecEnv *ee) {
  cp_item *pool = cb->constantpool;
  const uint8 *tags = tagsOf(pool);
  if (tags[index] == (CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED)) return PR_TRUE;
  if (tags[index] != CONSTANT_String) return PR_FALSE;
  const uint32 text = pool[index].u;
  // Keeps the tag read below inside the pool; entry 0 is not a usable constant.
  if (text < 1 || text >= cb->constantpool_count) return PR_FALSE;
  if (tags[text] != (CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED)) return PR_FALSE;
  return ResolveConstant(pool, index, ee, CONSTANT_KIND(CONSTANT_String));
}

// Shares the table with string constants, so a literal and an interned String of equal text are
// one object. The UTF-8 buffer can be freed afterwards because the table keeps its own copy.
Hjava_lang_String *java_lang_String_intern(Hjava_lang_String *s) {
  const int32 length = javaStringUTFLength(s);
  auto *text = static_cast<char *>(rt_malloc(static_cast<size_t>(length) + 1));
  if (text == nullptr) {
    SignalOutOfMemory();
    return nullptr;
  }
  javaString2UTF(s, text, length + 1);
  sysMonitorEnter(stringInternLock);
  uint32 *slot = internSlot(text);
  Hjava_lang_String *result = nullptr;
  if (slot != nullptr) {
    // With no String yet for this text, the argument itself becomes the interned one; no new
    // object is made.
    if (*slot == 0) *slot = reinterpret_cast<uint32>(s);
    result = reinterpret_cast<Hjava_lang_String *>(*slot);
  }
  sysMonitorExit(stringInternLock);
  rt_free(text);
  if (slot == nullptr) SignalOutOfMemory();
  return result;
}

// Visits each String in the table under the lock, so other threads cannot move the slots
// meanwhile. Texts whose String has not been stored yet have word 0 and are passed over.
void ScanInternedStrings(void (*visit)(Hjava_lang_String *s, void *arg), void *arg) {
  sysMonitorEnter(stringInternLock);
  for (uint32 i = 0; i < g_interned.capacity; ++i)
    if (g_interned.slots[i].string != 0) visit(reinterpret_cast<Hjava_lang_String *>(g_interned.slots[i].string), arg);
  sysMonitorExit(stringInternLock);
}
