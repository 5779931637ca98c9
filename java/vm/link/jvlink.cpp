// jvlink.cpp: linking and resolution of classes, their method and
// interface tables, access checks and initialisation (see
// link/jvlink.h).

#include "link/jvlink.h"

#include <cstring>

#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvcheck.h"
#include "jvclass.h"
#include "jvhooks.h"
#include "beanvm16/jvexec.h"
#include "jvpool.h"
#include "beanvm16/jvsys.h"

// Takes a loaded class through two stages. LinkClass finds its superclass and interfaces;
// ResolveClass then resolves those first, lays out the fields, builds the method and interface
// tables, verifies the class and runs its static initialiser. Both stages hold the class's monitor
// and record progress in its flags, which matters because loading or initialising one class can
// lead the same thread back to a class it is still working on. Errors come back as an exception
// class name with a message, and the caller raises them. The access checks serve linking,
// overriding and outside callers.
ClassHandle *classJavaLangObject = nullptr;
ClassHandle *classJavaLangString = nullptr;
ClassHandle *classJavaLangThreadDeath = nullptr;
ClassHandle *classJavaLangThrowable = nullptr;
ClassHandle *classJavaLangException = nullptr;
ClassHandle *classJavaLangError = nullptr;
ClassHandle *classJavaLangRuntimeException = nullptr;
ClassHandle *interfaceJavaLangCloneable = nullptr;
ClassHandle *interfaceJavaIoSerializable = nullptr;
// VerifyAndInitialize reads 2 as verify all classes and 1 as verify those not from the library;
// other values turn verification off.
int32 verifyMode = 1;

namespace {

constexpr const char kNoClassDef[] = "java/lang/NoClassDefFoundError";
constexpr const char kFormatError[] = "java/lang/ClassFormatError";
constexpr const char kIncompatible[] = "java/lang/IncompatibleClassChangeError";
constexpr const char kOutOfMemory[] = "java/lang/OutOfMemoryError";

// One class whose superclass or interfaces this thread is loading.
struct LinkingEntry {
  ClassHandle *cb;
  LinkingEntry *next;
};

// The thread's linking list, pushed and popped around a nested lookup.
class LinkingScope {
 public:
  // The entry lives inside this object on the stack and is chained into the thread's list, so
  // scopes must end in reverse order of their start. Without an ExecEnv nothing is tracked.
  LinkingScope(ExecEnv *ee, ClassHandle *cb) : ee_(ee), entry_{cb, nullptr} {
    if (ee_ == nullptr) return;
    entry_.next = static_cast<LinkingEntry *>(ee_->linkingClasses);
    ee_->linkingClasses = &entry_;
  }
  ~LinkingScope() {
    if (ee_ != nullptr) ee_->linkingClasses = entry_.next;
  }
  // The list holds the address of entry_, which a copy would not share.
  LinkingScope(const LinkingScope &) = delete;
  LinkingScope &operator=(const LinkingScope &) = delete;

 private:
  ExecEnv *ee_;
  LinkingEntry entry_;
};

// The thread's linking list set aside for the while (a nested start of
// well-known classes or an initialiser is no circularity).
class SetAsideLinking {
 public:
  explicit SetAsideLinking(ExecEnv *ee) : ee_(ee), saved_(ee != nullptr ? ee->linkingClasses : nullptr) {
    if (ee_ != nullptr) ee_->linkingClasses = nullptr;
  }
  ~SetAsideLinking() {
    if (ee_ != nullptr) ee_->linkingClasses = saved_;
  }
  SetAsideLinking(const SetAsideLinking &) = delete;
  SetAsideLinking &operator=(const SetAsideLinking &) = delete;

 private:
  ExecEnv *ee_;
  void *saved_;
};

// The monitor of a class object, held for a scope.
class ClassMonitor {
 public:
  explicit ClassMonitor(ClassHandle *cb) : cb_(cb) { monitorEnter(cb_); }
  ~ClassMonitor() { monitorExit(cb_); }
  ClassMonitor(const ClassMonitor &) = delete;
  ClassMonitor &operator=(const ClassMonitor &) = delete;

 private:
  ClassHandle *cb_;
};

// Finds a class that is reached again through its own ancestors, such as A extending B and B
// extending A. The list belongs to the thread, so another thread linking the same class does not
// count.
bool isBeingLinked(ExecEnv *ee, ClassHandle *cb) {
  if (ee == nullptr) return false;
  for (auto *e = static_cast<LinkingEntry *>(ee->linkingClasses); e != nullptr; e = e->next)
    if (e->cb == cb) return true;
  return false;
}

// The loader must be null, so a class of the same name defined through a class loader is not taken
// for the system's.
bool isSystemClassNamed(const ClassBlock *c, const char *name) {
  return c->loader == nullptr && std::strcmp(c->name, name) == 0;
}

// Records a failure: the error flag, the message, the error class.
const char *fail(ClassBlock *c, const char **message, const char *detail, const char *error) {
  // The flag outlives this call: a later resolveLocked of the class answers with
  // NoClassDefFoundError.
  c->flags |= CCF_Error;
  *message = detail;
  return error;
}

struct WellKnown {
  const char *name;
  // The address of the global that receives the class.
  ClassHandle **slot;
};
constexpr WellKnown kWellKnown[] = {
    {"java/lang/String", &classJavaLangString},
    {"java/lang/ThreadDeath", &classJavaLangThreadDeath},
    {"java/lang/Throwable", &classJavaLangThrowable},
    {"java/lang/Exception", &classJavaLangException},
    {"java/lang/Error", &classJavaLangError},
    {"java/lang/RuntimeException", &classJavaLangRuntimeException},
    {"java/lang/Cloneable", &interfaceJavaLangCloneable},
    {"java/io/Serializable", &interfaceJavaIoSerializable},
};

// java/lang/Class is linked: it becomes the class of class objects, and
// the classes the VM itself names are found and kept.
const char *startWellKnownClasses(ExecEnv *ee, ClassHandle *cb, const char **message) {
  SetAsideLinking aside(ee);
  // Set before the lookups below, because LinkClass of those classes would otherwise start looking
  // for java/lang/Class again. Its method table is not built yet; giveClassObjectsTheirMethods
  // catches up on that later.
  classJavaLangClass = cb;
  MakeClassSticky(cb);
  for (const WellKnown &k : kWellKnown) {
    // Linked only: resolving these has to wait, since java/lang/Class itself is still being
    // linked.
    ClassHandle *found = FindStickySystemClass(ee, k.name, PR_FALSE);
    if (found == nullptr) {
      *message = k.name;
      return kNoClassDef;
    }
    *k.slot = found;
  }
  return nullptr;
}

const char *linkSuperclass(ExecEnv *ee, ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  // Nothing to do if the superclass was filled in earlier.
  if (c->superclass != nullptr) return nullptr;
  if (c->super_name == nullptr) {
    // Only the system's java/lang/Object may lack a superclass; in other classes that is a format
    // error.
    if (isSystemClassNamed(c, "java/lang/Object")) return nullptr;
    return fail(c, message, c->name, kFormatError);
  }
  ClassHandle *super;
  {
    // The inner block limits the scope to the lookup, which is the step that can lead back to this
    // class.
    LinkingScope scope(ee, cb);
    super = FindClassFromClass(ee, c->super_name, PR_FALSE, cb);
  }
  // A superclass this class may not access is reported just like one that was not found.
  if (super != nullptr && !VerifyClassAccess(cb, super, PR_FALSE)) super = nullptr;
  if (super == nullptr) return fail(c, message, c->super_name, kNoClassDef);
  c->superclass = super;
  return nullptr;
}

const char *linkInterfaces(ExecEnv *ee, ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  LinkingScope scope(ee, cb);
  for (uint16 i = 0; i < c->implements_count; ++i) {
    const char *name = ConstantPoolClassName(c->constantpool, c->implements[i]);
    if (name == nullptr || !IsLegalClassName(name, PR_FALSE))
      return fail(c, message, "Bad interface name", kFormatError);
    // The class found is only checked here, not stored; resolveInterfaces later puts it into the
    // constant pool, where buildInterfaceTable reads it.
    ClassHandle *found = FindClassFromClass(ee, name, PR_FALSE, cb);
    if (found == nullptr) return fail(c, message, name, "java/lang/ClassNotFoundException");
    if ((unhand_class(found)->access & ACC_INTERFACE) == 0)
      return fail(c, message, "Expected interface but found class", kIncompatible);
  }
  return nullptr;
}

// Every loaded class's class object gets java/lang/Class's method table.
void giveClassObjectsTheirMethods() {
  // Classes linked before this table existed could not be given it by LinkClass, so all loaded
  // ones are set here; later ones get it as they are linked.
  const uint32 methods = reinterpret_cast<uint32>(unhand_class(classJavaLangClass)->methodtable);
  sysMonitorEnter(binClassLock);
  for (int32 i = 0; i < nbinclasses; ++i) binclasses[i]->methods = methods;
  sysMonitorExit(binClassLock);
}

// The largest instance size; 0xFFFF marks a size not yet computed.
constexpr uint32 kMaxInstanceSize = 0xFFFE;

// Field layout: instance fields after the superclass's, each aligned to
// its own size; every field gets its identifier.  False when the instance
// would outgrow its 16-bit size.
bool layOutFields(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  // Counted in 32 bits, so that growth past the 16-bit limit is seen before the result is stored.
  uint32 size = c->superclass != nullptr ? unhand_class(c->superclass)->instance_size : 0;
  for (uint16 i = 0; i < c->fields_count; ++i) {
    FieldBlock *f = &c->fields[i];
    f->ID = NameAndTypeToHash(f->name, f->signature, cb);
    // Static fields get their identifier but take no room in the instance.
    if (f->access & ACC_STATIC) continue;
    const uint32 width = (f->signature[0] == 'J' || f->signature[0] == 'D') ? 8 : 4;
    // Rounds up to a multiple of the width. After a superclass of 12 bytes a long goes to offset
    // 16 and ends at 24, and an int after it takes offset 24, giving size 28.
    size = (size + width - 1) & ~(width - 1);
    f->u.offset = size;
    size += width;
    if (size > kMaxInstanceSize) return false;
  }
  c->instance_size = static_cast<uint16>(size);
  return true;
}

MethodTable *methodTableOf(ClassBlock *c) { return static_cast<MethodTable *>(c->methodtable); }

// Private methods are not overridden, public and protected ones are, and those without a modifier
// only within the same package.
bool overridable(ClassHandle *cb, MethodBlock *inherited) {
  const uint16 access = inherited->fb.access;
  if (access & ACC_PRIVATE) return false;
  return (access & (ACC_PUBLIC | ACC_PROTECTED)) != 0 || IsSamePackage(cb, inherited->fb.clazz);
}

// Static methods, private methods and constructors are kept out of the table, so their u.offset is
// not set by buildMethodTable.
bool takesSlot(const MethodBlock *m) {
  return (m->fb.access & (ACC_STATIC | ACC_PRIVATE)) == 0 && std::strcmp(m->fb.name, "<init>") != 0;
}

// The slot a new method takes: an overridden one, else the next free.
uint32 slotFor(ClassHandle *cb, MethodBlock *m, const MethodTable *superTable, uint32 superSlots,
               uint32 *next) {
  // Slots start at 1. For java/lang/Object superSlots is 0, so the loop does not run and the null
  // superTable is not touched.
  for (uint32 s = 1; s < superSlots; ++s) {
    // Identifiers are made from name and signature, so equal ones mean the same method declared
    // lower down.
    MethodBlock *inherited = superTable->methods[s];
    if (inherited != nullptr && inherited->fb.ID == m->fb.ID && overridable(cb, inherited)) return s;
  }
  return (*next)++;
}

// The method table, built after the superclass's; false when memory ran
// out.
bool buildMethodTable(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  static uint32 finalizeID = 0;
  // Computed on first use; 0 means not yet.
  if (finalizeID == 0) finalizeID = NameAndTypeToHash("finalize", "()V", nullptr);
  for (uint16 i = 0; i < c->methods_count; ++i)
    c->methods[i].fb.ID = NameAndTypeToHash(c->methods[i].fb.name, c->methods[i].fb.signature, cb);
  // Interfaces get identifiers but no table. A method's offset is its index in the interface, the
  // same index fillSlotTables uses for its slot arrays.
  if (c->access & ACC_INTERFACE) {
    for (uint16 i = 0; i < c->methods_count; ++i) c->methods[i].fb.u.offset = i;
    c->methodtable_size = 0;
    return true;
  }
  ClassBlock *super = c->superclass != nullptr ? unhand_class(c->superclass) : nullptr;
  const MethodTable *superTable = super != nullptr ? methodTableOf(super) : nullptr;
  // Slot 0 is left out: the slot tables of interfaces use 0 for static methods, and
  // implementingSlot stops at 1.
  const uint32 superSlots = super != nullptr ? super->methodtable_size : 1;
  MethodBlock *finalizer = super != nullptr ? super->finalizer : nullptr;
  const bool isObject = super == nullptr;
  uint32 next = superSlots;
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *m = &c->methods[i];
    if (!takesSlot(m)) continue;
    // A finalize declared by java/lang/Object does not count, so a class whose ancestors declare
    // no other one has a null finalizer.
    if (!isObject && m->fb.ID == finalizeID) finalizer = m;
    m->fb.u.offset = slotFor(cb, m, superTable, superTable != nullptr ? superSlots : 0, &next);
  }
  // Room for next slots and the class descriptor, 4 bytes each, plus 31 for the alignment. With
  // next 5 that is 24 + 31 = 55 bytes, and a block at 0x1004 puts the table at 0x1020.
  void *memory = classPoolAlloc(c, (next + 1) * 4 + 31);
  if (memory == nullptr) return false;
  auto *table = reinterpret_cast<MethodTable *>((reinterpret_cast<uint32>(memory) + 31) & ~31u);
  table->classdescriptor = cb;
  if (superTable != nullptr)
    std::memcpy(table->methods, superTable->methods, superSlots * sizeof(MethodBlock *));
  // Done after the copy, so an overriding method replaces the inherited entry in its slot.
  for (uint16 i = 0; i < c->methods_count; ++i)
    if (takesSlot(&c->methods[i])) table->methods[c->methods[i].fb.u.offset] = &c->methods[i];
  c->finalizer = finalizer;
  // The address as allocated is kept too, since the aligned one may lie further in.
  c->methodtable_mem = memory;
  c->methodtable_size = static_cast<uint16>(next);
  c->methodtable = table;
  return true;
}

ImethodTable *imethodTableOf(ClassHandle *cb) {
  return static_cast<ImethodTable *>(unhand_class(cb)->imethodtable);
}

bool listed(const ImethodEntry *entries, uint32 count, ClassHandle *cb) {
  for (uint32 i = 0; i < count; ++i)
    if (entries[i].classdescriptor == cb) return true;
  return false;
}

// The slot of the public method of C's table with that identifier,
// searched from the highest slot down; -1 when none is.
int32 implementingSlot(ClassBlock *c, uint32 id) {
  const MethodTable *table = methodTableOf(c);
  // Slot numbers begin at 1, so the loop ends before slot 0.
  for (uint32 s = c->methodtable_size; s-- > 1;) {
    const MethodBlock *m = table->methods[s];
    if (m != nullptr && m->fb.ID == id && (m->fb.access & ACC_PUBLIC)) return static_cast<int32>(s);
  }
  return -1;
}

// Fills the entries from first on; those below were copied from the superclass together with their
// offsets. Needs the finished method table, which is why finishResolution builds that one first.
bool fillSlotTables(ClassBlock *c, ImethodTable *table, uint32 first) {
  for (uint32 i = first; i < table->icount; ++i) {
    ClassBlock *iface = unhand_class(table->itable[i].classdescriptor);
    // The extra element keeps the request above zero bytes for an interface without methods.
    auto *slots = static_cast<int32 *>(classPoolAlloc(c, (iface->methods_count + 1u) * 4));
    if (slots == nullptr) return false;
    for (uint16 m = 0; m < iface->methods_count; ++m) {
      const MethodBlock *im = &iface->methods[m];
      // 0 marks a static method and -1 one for which the class has no public method.
      slots[m] = (im->fb.access & ACC_STATIC) ? 0 : implementingSlot(c, im->fb.ID);
    }
    table->itable[i].offsets = slots;
  }
  return true;
}

const char *buildInterfaceTable(ClassHandle *cb, const char **message) {
  // Shared by the classes without a superclass, which have no interfaces to list.
  static ImethodTable emptyTable{};
  ClassBlock *c = unhand_class(cb);
  if (c->imethodtable != nullptr) return nullptr;
  if (c->superclass == nullptr) {
    c->imethodtable = &emptyTable;
    return nullptr;
  }
  ClassBlock *super = unhand_class(c->superclass);
  const bool isInterface = (c->access & ACC_INTERFACE) != 0;
  // A superclass that has no superclass itself is java/lang/Object, which interfaces extend as
  // well, so it is exempt from the rule.
  if (super->superclass != nullptr && isInterface != ((super->access & ACC_INTERFACE) != 0)) {
    *message = "Base must be an interface iff derived is an interface";
    return kIncompatible;
  }
  ImethodTable *superTable = imethodTableOf(c->superclass);
  if (!isInterface && c->implements_count == 0) {
    // Without interfaces of its own a class shares its superclass's table, so a table must not be
    // changed once it is in place.
    c->imethodtable = superTable;
    return nullptr;
  }
  // An upper bound that ignores duplicates: one entry for the class itself, the inherited ones,
  // and the whole table of each direct interface. With 2 inherited and interfaces of 1 and 3
  // entries there is room for 7.
  uint32 most = 1 + superTable->icount;
  for (uint16 i = 0; i < c->implements_count; ++i) {
    // The constant is a class pointer only after resolveInterfaces, which also had the interface
    // build its own table.
    ClassHandle *iface = c->constantpool[c->implements[i]].clazz;
    if ((unhand_class(iface)->access & ACC_INTERFACE) == 0) {
      *message = "Implementing class";
      return kIncompatible;
    }
    most += imethodTableOf(iface)->icount;
  }
  auto *table = static_cast<ImethodTable *>(classPoolAlloc(c, 4 + most * sizeof(ImethodEntry)));
  if (table == nullptr) return kOutOfMemory;
  uint32 n = 0;
  // An interface lists itself first, so a class implementing it finds both it and its
  // superinterfaces in that one table.
  if (isInterface) table->itable[n++].classdescriptor = cb;
  for (uint32 i = 0; i < superTable->icount; ++i) table->itable[n++] = superTable->itable[i];
  const uint32 inherited = n;
  for (uint16 i = 0; i < c->implements_count; ++i) {
    const ImethodTable *it = imethodTableOf(c->constantpool[c->implements[i]].clazz);
    for (uint32 j = 0; j < it->icount; ++j)
      if (!listed(table->itable, n, it->itable[j].classdescriptor))
        table->itable[n++].classdescriptor = it->itable[j].classdescriptor;
  }
  table->icount = static_cast<uint16>(n);
  // An interface has no method table to search, so its entries get no slots.
  if (!isInterface && !fillSlotTables(c, table, inherited)) return kOutOfMemory;
  c->imethodtable = table;
  return nullptr;
}

// The state after a nested step: an error, verified (done), or going on.
enum class Progress { Failed, Done, Going };
// The error flag is tested first, so a class with both flags counts as failed.
Progress progressOf(const ClassBlock *c) {
  if (c->flags & CCF_Error) return Progress::Failed;
  if (c->flags & CCF_Verified) return Progress::Done;
  return Progress::Going;
}

const char *resolveInterfaces(ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->implements_count; ++i) {
    const uint16 index = c->implements[i];
    if (!ResolveConstantOfClass(cb, index, EE(), CONSTANT_KIND(CONSTANT_Class))) {
      *message = ConstantPoolClassName(c->constantpool, index);
      return "java/lang/ClassNotFoundException";
    }
    // The nested step may have come back to this class on the same thread and finished or failed
    // it. Null is returned either way, and resolveLocked reads the outcome from the flags.
    if (progressOf(c) != Progress::Going) return nullptr;
    const char *error = ResolveClass(c->constantpool[index].clazz, message);
    if (error != nullptr) return error;
    if (progressOf(c) != Progress::Going) return nullptr;
  }
  return nullptr;
}

// The order matters: interface slots are looked up in the method table, and verification comes
// last because it ends in running the static initialiser, which needs the finished class.
const char *finishResolution(ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  if (!layOutFields(cb)) {
    *message = "Instance fields too large";
    return kFormatError;
  }
  if (!buildMethodTable(cb)) return kOutOfMemory;
  if (const char *error = buildInterfaceTable(cb, message)) return error;
  if (c->flags & CCF_IsPrimitive) {
    c->flags |= CCF_Verified;
  } else if (c->name[0] == '[') {
    // Arrays have no code to verify. The flag is set before the element is resolved, so an element
    // initialiser that asks for this array class finds it done.
    c->flags |= CCF_Verified;
    // In an array class, constant 2 holds the element type and constant 3 the element class.
    if (c->constantpool[2].i == T_CLASS) {
      if (const char *error = ResolveClass(c->constantpool[3].clazz, message)) return error;
    }
  } else if (const char *error = VerifyAndInitialize(cb)) {
    *message = c->name;
    return error;
  }
  // Only now does java/lang/Class have a method table that can be handed to the other class
  // objects.
  if (cb == classJavaLangClass) {
    giveClassObjectsTheirMethods();
    MakeAllPrimitiveClasses();
  }
  // A class of this name that came through a class loader does not get the flag.
  if (isSystemClassNamed(c, "corvane/misc/WeakLink")) c->flags |= CCF_WeakLink;
  return nullptr;
}

const char *resolveLocked(ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  // A failure is final: later attempts get this error rather than the first one.
  if (c->flags & CCF_Error) {
    *message = c->name;
    return kNoClassDef;
  }
  if (c->flags & CCF_Verified) return nullptr;
  const char *error = nullptr;
  // The superclass goes first, because the field layout and the method table both continue from
  // its finished ones.
  if (c->superclass != nullptr && (unhand_class(c->superclass)->flags & CCF_Verified) == 0)
    error = ResolveClass(c->superclass, message);
  if (error == nullptr) {
    c->flags |= CCF_Resolving;
    error = resolveInterfaces(cb, message);
  }
  if (error == nullptr) {
    // Resolving the superclass or an interface can run initialisers that resolve this class in
    // between, so its state is read afresh before the tables are built.
    switch (progressOf(c)) {
      case Progress::Failed:
        *message = c->name;
        error = kNoClassDef;
        break;
      case Progress::Done:
        return nullptr;
      case Progress::Going:
        error = finishResolution(cb, message);
    }
  }
  if (error != nullptr) {
    c->flags = static_cast<uint16>((c->flags & ~CCF_Resolving) | CCF_Error);
    // Some errors, such as running out of memory, set no message, so the class name stands in.
    if (*message == nullptr) *message = c->name;
  }
  return error;
}

bool classLoaderOnlyGrants(ClassHandle *current, bool16 loaderOnly) {
  // With loaderOnly set, a class without a loader passes the access checks at once.
  return loaderOnly && unhand_class(current)->loader == nullptr;
}

bool isSuperclassOf(ClassHandle *super, ClassHandle *cb) {
  // Starts above cb, so a class is not its own superclass here.
  for (ClassHandle *c = unhand_class(cb)->superclass; c != nullptr; c = unhand_class(c)->superclass)
    if (c == super) return true;
  return false;
}

// The class name an array name reduces to, or null for a primitive array.
const char *elementName(const char *name, size_t *length) {
  // The result points into the name and is not terminated at the length: "[[Lfoo/Bar;" gives
  // "foo/Bar;" with length 7.
  const char *p = name;
  while (*p == '[') ++p;
  if (p == name) {
    *length = std::strlen(name);
    return name;
  }
  if (*p != 'L') return nullptr;
  ++p;
  const char *end = std::strchr(p, ';');
  *length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
  return p;
}

// The length of the package part (before the last '/'), or -1 for none.
int32 packageLength(const char *name, size_t length) {
  // For "java/lang/String" the result is 9, the length of "java/lang".
  for (size_t i = length; i-- > 0;)
    if (name[i] == '/') return static_cast<int32>(i);
  return -1;
}

}  // namespace

const char *LinkClass(ClassHandle *cb, const char **message) {
  ClassBlock *c = unhand_class(cb);
  ExecEnv *ee = EE();
  *message = nullptr;
  // Another thread waits here until the linking is over and then finds the class linked. The same
  // thread passes, which is how a circular request reaches the test below.
  ClassMonitor lock(cb);
  if (c->flags & CCF_Linked) return nullptr;
  if (isBeingLinked(ee, cb)) return fail(c, message, c->name, "java/lang/ClassCircularityError");
  if (c->fields_count > MAX_DECLARED_FIELDS) return fail(c, message, nullptr, kFormatError);
  if (isSystemClassNamed(c, "java/lang/Class")) {
    if (const char *error = startWellKnownClasses(ee, cb, message)) return error;
  }
  if (isSystemClassNamed(c, "java/lang/Object")) {
    classJavaLangObject = cb;
    MakeClassSticky(cb);
  }
  if (const char *error = linkSuperclass(ee, cb, message)) return error;
  // Stays in place until layOutFields stores the real size.
  c->instance_size = 0xFFFF;
  if (const char *error = linkInterfaces(ee, cb, message)) return error;
  // Set before java/lang/Class is looked up, because linking that one leads back here when this
  // class is one of its ancestors.
  c->flags |= CCF_Linked;
  if (classJavaLangClass == nullptr) {
    // Asked for resolved, so that its method table exists when it is read below.
    FindClassFromClass(ee, "java/lang/Class", PR_TRUE, cb);
    if (classJavaLangClass == nullptr) {
      *message = "java/lang/Class";
      return kNoClassDef;
    }
  }
  cb->methods = reinterpret_cast<uint32>(unhand_class(classJavaLangClass)->methodtable);
  return nullptr;
}

// The class must have been linked, as linkAndResolve does. The monitor is held through the static
// initialiser, so other threads wait until it has run.
const char *ResolveClass(ClassHandle *cb, const char **message) {
  *message = nullptr;
  ClassMonitor lock(cb);
  return resolveLocked(cb, message);
}

const char *VerifyAndInitialize(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  if (c->flags & CCF_Verified) return nullptr;
  if (compilerHooks.classLoaded != nullptr) compilerHooks.classLoaded(cb);
  // Comes after the compiler hook, so that ChooseInvoker sees access flags as the hook left them.
  InitMethodInvokers(cb);
  // The default mode trusts only the class library's own archive.
  const bool verify = verifyMode == 2 || (verifyMode == 1 && (c->flags & CCF_FromLibrary) == 0);
  if (verify) {
    if (!VerifyClass(cb)) {
      c->flags |= CCF_Error;
      return "java/lang/VerifyError";
    }
    // Set before the initialiser runs, so that code in it which asks for this class finds it
    // resolved instead of starting over.
    c->flags |= CCF_Verified;
  } else {
    c->flags |= CCF_Verified;
  }
  SetAsideLinking aside(EE());
  // Nothing is returned about how the initialiser went; linkAndResolve looks for a pending
  // exception afterwards.
  RunStaticInitializer(cb);
  return nullptr;
}

bool16 VerifyClassAccess(ClassHandle *current, ClassHandle *other, bool16 loaderOnly) {
  // A null current means no class is asking, and access is granted.
  if (current == nullptr || current == other) return PR_TRUE;
  if (classLoaderOnlyGrants(current, loaderOnly)) return PR_TRUE;
  if (unhand_class(other)->access & ACC_PUBLIC) return PR_TRUE;
  return IsSamePackage(current, other);
}

bool16 VerifyFieldAccess(ClassHandle *current, ClassHandle *memberClass, int32 access, bool16 loaderOnly) {
  if (current == nullptr || current == memberClass || (access & ACC_PUBLIC)) return PR_TRUE;
  if (classLoaderOnlyGrants(current, loaderOnly)) return PR_TRUE;
  // Protected members are open to subclasses in other packages; for classes that are not
  // subclasses the package test at the end still applies.
  if ((access & ACC_PROTECTED) && isSuperclassOf(memberClass, current)) return PR_TRUE;
  // Private access from the class itself was granted at the top, so what is left is refused.
  if (access & ACC_PRIVATE) return PR_FALSE;
  return IsSamePackage(current, memberClass);
}

bool16 IsSamePackage(ClassHandle *a, ClassHandle *b) {
  const ClassBlock *ca = unhand_class(a), *cb = unhand_class(b);
  // Equal package names under different loaders are different packages.
  if (ca->loader != cb->loader) return PR_FALSE;
  size_t lengthA = 0, lengthB = 0;
  const char *nameA = elementName(ca->name, &lengthA);
  const char *nameB = elementName(cb->name, &lengthB);
  // Arrays count by their element class, so an array of primitives has no package and matches
  // nothing, not even itself.
  if (nameA == nullptr || nameB == nullptr) return PR_FALSE;
  const int32 packageA = packageLength(nameA, lengthA), packageB = packageLength(nameB, lengthB);
  // Names without a slash give -1, so two classes in the unnamed package match.
  if (packageA < 0 || packageB < 0) return packageA == packageB;
  // The lengths are compared first: "a/b/X" and "a/b/Y" both give 3, and then only "a/b" is
  // compared.
  return packageA == packageB && std::memcmp(nameA, nameB, static_cast<size_t>(packageA)) == 0;
}

FieldBlock **GetAllFieldsTable(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  ClassMonitor lock(cb);
  // Built once under the class's monitor and kept for later calls.
  if (c->all_fields != nullptr) return c->all_fields;
  uint32 total = 0;
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass) total += unhand_class(k)->fields_count;
  // The extra element avoids a request for zero bytes when no class in the chain has fields.
  auto **table = static_cast<FieldBlock **>(classPoolAlloc(c, (total + 1) * sizeof(FieldBlock *)));
  if (table == nullptr) return nullptr;
  uint32 end = total;
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass) {
    ClassBlock *kc = unhand_class(k);
    // Filled from the back, so superclass fields come first. With 2 own fields and 3 inherited
    // ones, the own take positions 3 and 4 and the inherited 0 to 2.
    end -= kc->fields_count;
    for (uint16 i = 0; i < kc->fields_count; ++i) table[end + i] = &kc->fields[i];
  }
  c->all_fields_count = static_cast<uint16>(total);
  c->all_fields = table;
  return table;
}
