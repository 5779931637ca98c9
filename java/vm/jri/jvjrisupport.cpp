// jvjrisupport.cpp: what the JRI operations share: the interface lookup,
// the class, field and method checks, the two argument pushers, the
// common method caller and the global-reference table.
//
// A JRI call runs a private frame whose code is one nonvirtual (or
// static) quick invoke and a return: the identifier lookup already found
// the override in the object's class, so no dispatch is wanted.  The
// frame always reserves two argument words, so that a result of two words
// fits even for a method without arguments.  An array receiver is called
// as a java/lang/Object.

#include "jri/jvjri.h"

#include <cstring>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "jvsig.h"
#include "beanvm16/jvsys.h"

// The position of an identifier is its meaning: jri_LookupInterface answers a match at k with
// ee->interfaces[k], so this order must stay that of the slots. The entries differ only in their
// first word.
const JRIInterfaceID jri_InterfaceIDs[JRI_INTERFACE_COUNT] = {
    {0xb79cd9f0, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
    {0xb8342180, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
    {0xb89c0a40, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
    {0xb8fac7e0, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
    {0xb9567720, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
    {0xb9af1800, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}},
};
// Padding would take part in the memcmp of jri_LookupInterface and could make equal identifiers
// differ.
static_assert(sizeof(JRIInterfaceID) == 16, "an identifier is compared as 16 bytes");
// pushWide copies 8 bytes straight out of a JRIValue, and copyResult writes 8 into one.
static_assert(sizeof(JRIValue) == 8, "a JRI value is 8 bytes");

// Starts without storage; the first jri_TableNewRef allocates it. Entries from count up to
// capacity have not been handed out yet.
JRIGlobalRefTable jri_GlobalRefs = {nullptr, 0, 0};

namespace {

constexpr int32 kGlobalGrowth = 256;
// Distinct from null, because a live reference may hold a null object and must not be taken for a
// free entry.
HObject *const kFreeEntry = reinterpret_cast<HObject *>(-1);

// The private code and constant pool of one call.
struct CallCode {
  // One invoke opcode, its two index bytes and a return. The index bytes 0, 1 select pool[1],
  // which holds the method; pool[0] points at the tags.
  uint8 code[4];
  uint8 tags[2];
  cp_item pool[2];
};

void pushWord(JavaFrame *frame, uint32 word) { *frame->stackTop++ = word; }
// Copies the two words as bytes, since the operand stack is only known to be aligned for single
// words.
void pushWide(JavaFrame *frame, const void *bits) {
  std::memcpy(frame->stackTop, bits, 8);
  frame->stackTop += 2;
}
// A float argument arrives as a double from both pushers and is narrowed here to the one word that
// Java expects.
void pushFloat(JavaFrame *frame, double d) {
  const float f = static_cast<float>(d);
  uint32 word;
  std::memcpy(&word, &f, 4);
  pushWord(frame, word);
}

// Returns null so that a pusher can hand the failure straight on. It prints to the console and
// raises no Java exception.
const char *invalidSignature(const char *name) {
  ConsolePrintf(consoleOutputStream, "Invalid method signature '%s'\n", name);
  return nullptr;
}

// For an array the methods word does not lead to a class's MethodTable, so the array test must
// come before the cast.
ClassHandle *classOfObject(HObject *obj) {
  if (ArrayTypeOfMethods(obj->methods) != 0) return classJavaLangObject;
  return reinterpret_cast<const MethodTable *>(obj->methods)->classdescriptor;
}

bool isStaticMethod(const MethodBlock *mb) { return (mb->fb.access & ACC_STATIC) != 0; }

// The method table goes first because it holds the overrides in effect for this class; it may have
// null slots. The class's own methods are then searched for those the table does not list.
MethodBlock *searchMethod(ClassBlock *block, uint32 id) {
  const auto *table = static_cast<const MethodTable *>(block->methodtable);
  for (uint16 i = 0; table != nullptr && i < block->methodtable_size; ++i) {
    MethodBlock *mb = table->methods[i];
    if (mb != nullptr && mb->fb.ID == id) return mb;
  }
  for (uint16 i = 0; i < block->methods_count; ++i)
    if (block->methods[i].fb.ID == id) return &block->methods[i];
  return nullptr;
}

// Reads the result from the top of the private frame's stack, choosing by the character after ')':
// "(I)J" gives 'J' and copies two words. Narrow types write only their own bytes, so the caller
// must have zeroed the result. The default case copies the raw word, which also carries a float's
// bits.
void copyResult(JRIValue *result, const JavaFrame *frame, const char *signature) {
  const uint32 *top = frame->stackTop;
  switch (std::strchr(signature, ')')[1]) {
    case 'V': break;
    case 'Z': case 'B': result->z = static_cast<uint8>(top[-1]); break;
    case 'C': case 'S': result->c = static_cast<uint16>(top[-1]); break;
    case 'J': case 'D': std::memcpy(result, top - 2, 8); break;
    default: result->i = static_cast<int32>(top[-1]); break;
  }
}

// A reference is its entry's index plus one, which leaves 0 free to mean no reference.
bool validRef(const JRIGlobalRefTable &t, int32 ref) { return ref >= 1 && ref <= t.count; }

// Holds a monitor for the length of a scope, so early returns release it too. The table's address
// serves only as the monitor's key; it is not a Java object.
class TableLock {
 public:
  TableLock() { monitorEnter(key()); }
  ~TableLock() { monitorExit(key()); }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;

 private:
  static HObject *key() { return reinterpret_cast<HObject *>(&jri_GlobalRefs); }
};

}  // namespace

// The result is the address of the slot inside ee, not the slot's content; null means that no
// identifier matched.
void *jri_LookupInterface(ExecEnv *ee, const JRIInterfaceID *id) {
  for (int k = 0; k < JRI_INTERFACE_COUNT; ++k)
    if (std::memcmp(id, &jri_InterfaceIDs[k], sizeof *id) == 0) return &ee->interfaces[k];
  return nullptr;
}

ClassHandle *jri_CheckClass(ExecEnv *ee, HObject *obj) {
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  if (!is_instance_of(obj, classJavaLangClass, ee)) {
    SignalError(ee, "java/lang/IllegalAccessError", "native method specified something that wasn't a class");
    return nullptr;
  }
  return reinterpret_cast<ClassHandle *>(obj);
}

// Searches from the last field down, so with three fields it tries 2, 1, 0, and the later of two
// equal identifiers would win. A null table counts as empty. The index is written only on a match.
FieldBlock *jri_CheckField(ExecEnv *ee, ClassHandle *cb, uint32 id, int32 *index) {
  FieldBlock **all = GetAllFieldsTable(cb);
  for (int32 i = all == nullptr ? 0 : unhand_class(cb)->all_fields_count; i-- > 0;) {
    if (all[i]->ID != id) continue;
    if (index != nullptr) *index = i;
    return all[i];
  }
  SignalError(ee, "java/lang/NoSuchFieldError", "native method specified an invalid field");
  return nullptr;
}

// ResolveClass returns the name of an error class, or null on success; that name and its message
// become the pending exception.
bool16 jri_ResolveClass(ExecEnv *ee, ClassHandle *cb) {
  if ((unhand_class(cb)->flags & CCF_Verified) != 0) return TRUE;
  const char *message = nullptr;
  if (const char *error = ResolveClass(cb, &message)) {
    SignalError(ee, error, message);
    return FALSE;
  }
  return TRUE;
}

// Resolving comes first, so a class that cannot be resolved reports its own error. A method whose
// staticness differs from the request is treated like a missing one.
MethodBlock *jri_FindMethod(ExecEnv *ee, ClassHandle *cb, uint32 id, bool16 isStatic) {
  ClassBlock *block = unhand_class(cb);
  if (!jri_ResolveClass(ee, cb)) return nullptr;
  MethodBlock *mb = searchMethod(block, id);
  if (mb != nullptr && isStaticMethod(mb) == (isStatic != 0)) return mb;
  SignalError(ee, "java/lang/NoSuchMethodError", "native method specified an invalid method");
  return nullptr;
}

// Walks the signature and the variable arguments together. For "(IJ)V" it pushes one word, then
// two, and returns the pointer to ')'; callers only need it to be non-null. The list is used
// through a reference, so the caller's own va_list advances.
const char *jri_PushArgs(ExecEnv *, const char *name, const char *signature, JavaFrame *frame, void *list) {
  va_list &args = *static_cast<va_list *>(list);
  const char *p = signature + 1;
  for (const char *next; *p != ')'; p = next) {
    next = jv_SkipSignatureType(p);
    if (next == nullptr) return invalidSignature(name);
    switch (*p) {
      case 'Z': case 'B': case 'C': case 'S': case 'I':
        // Variable arguments widen the small integer types to int, so all five are fetched alike.
        pushWord(frame, static_cast<uint32>(va_arg(args, int32)));
        break;
      case 'L': case '[':
        pushWord(frame, reinterpret_cast<uint32>(va_arg(args, HObject *)));
        break;
      case 'J': case 'D': {
        const int64 bits = va_arg(args, int64);
        pushWide(frame, &bits);
        break;
      }
      case 'F': pushFloat(frame, va_arg(args, double)); break;
      default: return invalidSignature(name);
    }
  }
  return p;
}

// Takes one JRIValue for each argument however many words it pushes, so v moves in step with the
// signature and not with the stack.
const char *jri_PushArgArray(ExecEnv *, const char *name, const char *signature, JavaFrame *frame, void *values) {
  const auto *v = static_cast<const JRIValue *>(values);
  const char *p = signature + 1;
  for (const char *next; *p != ')'; p = next, ++v) {
    next = jv_SkipSignatureType(p);
    if (next == nullptr) return invalidSignature(name);
    switch (*p) {
      case 'Z': case 'B': case 'C': case 'S': case 'I': case 'L': case '[':
        pushWord(frame, static_cast<uint32>(v->i));
        break;
      case 'J': case 'D': pushWide(frame, v); break;
      // A float argument is read from the d member, so the caller must have stored it as a double.
      case 'F': pushFloat(frame, v->d); break;
      default: return invalidSignature(name);
    }
  }
  return p;
}

// For a static call obj is the class itself, otherwise the receiver. A call that does not complete
// yields an all-zero result, which looks the same as a method that returned zero.
JRIValue jri_InvokeMethod(ExecEnv *ee, HObject *obj, uint32 id, JRIPusher pusher, void *arguments, bool16 isStatic) {
  JRIValue result{};
  result.j = 0;
  ClassHandle *cls = nullptr;
  if (isStatic) {
    cls = jri_CheckClass(ee, obj);
  } else if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
  } else {
    cls = classOfObject(obj);
  }
  if (cls == nullptr) return result;
  MethodBlock *mb = jri_FindMethod(ee, cls, id, isStatic);
  if (mb == nullptr) return result;
  const int32 words = mb->args_size < 2 ? 2 : mb->args_size;
  JavaStack *segment = nullptr;
  JavaFrame *frame = PlaceCallInFrame(ee, words, &segment, nullptr);
  if (frame == nullptr) return result;
  // The code and pool live in this C++ frame, which is enough because ExecuteJava finishes before
  // they go out of scope.
  CallCode code{{static_cast<uint8>(isStatic ? opc_invokestatic_quick : opc_invokenonvirtual_quick), 0, 1, 177},
                {0x80, 0x8A},
                {}};
  code.pool[0].p = code.tags;
  code.pool[1].p = mb;
  *frame = JavaFrame{};
  frame->prev = ee->currentFrame;
  frame->segment = segment;
  frame->stackTop = frame->operands;
  frame->returnPc = code.code;
  frame->lastPc = code.code;
  // The receiver goes below the arguments, where the invoked method expects its first local.
  if (!isStatic) pushWord(frame, reinterpret_cast<uint32>(obj));
  // The frame is not yet current here, so a bad signature can return without anything to undo.
  if (pusher(ee, mb->fb.name, mb->fb.signature, frame, arguments) == nullptr) return result;
  frame->constantPool = code.pool;
  JavaFrame *caller = ee->currentFrame;
  ee->currentFrame = frame;
  // An exception left from before the call must not be mistaken for one that this method threw.
  ee->exceptionKind = 0;
  if (ExecuteJava(code.code, ee)) copyResult(&result, frame, mb->fb.signature);
  ee->currentFrame = caller;
  return result;
}

// If the allocation fails, entries stays null and capacity 0, so a later jri_TableNewRef tries
// again.
bool16 jri_InitGlobalRefTable(JRIGlobalRefTable *table) {
  table->entries = static_cast<HObject **>(rt_malloc(kGlobalGrowth * sizeof(HObject *)));
  table->capacity = table->entries == nullptr ? 0 : kGlobalGrowth;
  table->count = 0;
  for (int32 i = 0; i < table->capacity; ++i) table->entries[i] = kFreeEntry;
  return table->entries != nullptr;
}

// Appends while there is room and looks for disposed entries only when the table is full, from the
// top down: with 256 of 256 used and entry 9 free, the new reference is 10. With none free it
// grows to 512 and returns 257. Returns 0 if it cannot grow.
int32 jri_AddGlobalRef(JRIGlobalRefTable *table, HObject *obj) {
  if (table->count >= table->capacity) {
    for (int32 i = table->count; i-- > 0;) {
      if (table->entries[i] != kFreeEntry) continue;
      table->entries[i] = obj;
      return i + 1;
    }
    const int32 grown = table->capacity + kGlobalGrowth;
    // Kept in a local until it is known to be non-null, so a failed growth leaves the old table
    // and its references intact.
    auto *entries = static_cast<HObject **>(rt_realloc(table->entries, static_cast<size_t>(grown) * sizeof(HObject *)));
    if (entries == nullptr) return 0;
    for (int32 i = table->capacity; i < grown; ++i) entries[i] = kFreeEntry;
    table->entries = entries;
    table->capacity = grown;
  }
  table->entries[table->count] = obj;
  return ++table->count;
}

int32 jri_TableNewRef(ExecEnv *ee, HObject *obj) {
  int32 ref = 0;
  {
    TableLock lock;
    if (jri_GlobalRefs.entries != nullptr || jri_InitGlobalRefTable(&jri_GlobalRefs))
      ref = jri_AddGlobalRef(&jri_GlobalRefs, obj);
  }
  // Raised after the inner block has released the table's monitor.
  if (ref == 0) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return ref;
}

// Reference 0 and a disposed entry both give null quietly; only a number outside the table raises
// an exception.
HObject *jri_TableGetRef(ExecEnv *ee, int32 ref) {
  if (ref == 0) return nullptr;
  TableLock lock;
  if (!validRef(jri_GlobalRefs, ref)) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  HObject *obj = jri_GlobalRefs.entries[ref - 1];
  return obj == kFreeEntry ? nullptr : obj;
}

// The entry of a reference that must name one, or null after
// NullPointerException.
static HObject **entryOf(ExecEnv *ee, int32 ref) {
  if (validRef(jri_GlobalRefs, ref)) return &jri_GlobalRefs.entries[ref - 1];
  SignalError(ee, "java/lang/NullPointerException", nullptr);
  return nullptr;
}

// The count does not shrink, so the number stays in range, and a later jri_AddGlobalRef may give
// it to another object.
void jri_TableDisposeRef(ExecEnv *ee, int32 ref) {
  TableLock lock;
  if (HObject **entry = entryOf(ee, ref)) *entry = kFreeEntry;
}

// Storing null keeps the entry in use, since null is not the free mark.
void jri_TableSetRef(ExecEnv *ee, int32 ref, HObject *obj) {
  TableLock lock;
  if (HObject **entry = entryOf(ee, ref)) *entry = obj;
}

void jri_FreeGlobalRefTable(void) {
  TableLock lock;
  rt_free(jri_GlobalRefs.entries);
  // With a count of 0 the old references fall out of range, and null entries let jri_TableNewRef
  // start a new table.
  jri_GlobalRefs = JRIGlobalRefTable{nullptr, 0, 0};
}

// Reports each object held by a global reference to the collector; the free mark is not an object
// and must not reach markOne.
void jri_MarkRoots(PRGCMarkPointerProc markOne, PRGCMarkBlockProc) {
  for (int32 i = 0; i < jri_GlobalRefs.count; ++i)
    if (jri_GlobalRefs.entries[i] != kFreeEntry && jri_GlobalRefs.entries[i] != nullptr)
      markOne(jri_GlobalRefs.entries[i]);
}
