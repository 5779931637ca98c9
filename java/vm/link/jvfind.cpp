// jvfind.cpp: finding classes by name, array and primitive classes (see
// link/jvfind.h).

#include "link/jvfind.h"

#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "jvhooks.h"
#include "beanvm16/jvexec.h"
#include "link/jvlink.h"
#include "jvpool.h"
#include "beanvm16/jvsys.h"

namespace {

// One primitive type; the class is made on first request.
struct PrimitiveClass {
  const char *name;
  char letter;
  // A value fills whole 4-byte words while an array element takes its natural size: a byte has
  // sizes 4 and 1, a long 8 and 8.
  int32 typeCode, valueSize, elementSize;
  ClassHandle *made;
};

PrimitiveClass g_primitives[] = {
    {"void", 'V', 17, 0, 0, nullptr},  {"boolean", 'Z', T_BOOLEAN, 4, 1, nullptr},
    {"byte", 'B', T_BYTE, 4, 1, nullptr}, {"char", 'C', T_CHAR, 4, 2, nullptr},
    {"short", 'S', T_SHORT, 4, 2, nullptr}, {"int", 'I', T_INT, 4, 4, nullptr},
    {"long", 'J', T_LONG, 8, 8, nullptr}, {"float", 'F', T_FLOAT, 4, 4, nullptr},
    {"double", 'D', T_DOUBLE, 8, 8, nullptr},
};

// The element type code of an array name's letter, or 0.
int32 elementTypeOf(char letter) {
  switch (letter) {
    case 'B': return T_BYTE;
    case 'C': return T_CHAR;
    case 'D': return T_DOUBLE;
    case 'F': return T_FLOAT;
    case 'I': return T_INT;
    case 'J': return T_LONG;
    case 'L': return T_CLASS;
    case 'S': return T_SHORT;
    case 'Z': return T_BOOLEAN;
    default: return 0;
  }
}

// Null stands for the system classes, both when there is no asking class and when that class has
// no loader.
HObject *loaderOf(ClassHandle *from) { return from != nullptr ? unhand_class(from)->loader : nullptr; }

// A thread without a name takes the lock like the others; only the one named by
// UNLOCKED_LOOKUP_THREAD goes without.
bool mayTakeLoadingLock() {
  const char *name = PR_GetThreadName(PR_CurrentThread());
  return name == nullptr || std::strcmp(name, UNLOCKED_LOOKUP_THREAD) != 0;
}

// A lock held for a scope when `take` says so: a system monitor or the
// monitor of an object.
class LookupLock {
 public:
  // An object takes precedence: when one is given, the system monitor is not entered. With take
  // false both members stay null and the destructor does nothing.
  LookupLock(sys_mon_t *monitor, HObject *object, bool take)
      : monitor_(take ? monitor : nullptr), object_(take ? object : nullptr) {
    if (object_ != nullptr) monitorEnter(object_);
    else if (monitor_ != nullptr) sysMonitorEnter(monitor_);
  }
  ~LookupLock() {
    if (object_ != nullptr) monitorExit(object_);
    else if (monitor_ != nullptr) sysMonitorExit(monitor_);
  }
  // A copy would leave the same monitor a second time.
  LookupLock(const LookupLock &) = delete;
  LookupLock &operator=(const LookupLock &) = delete;

 private:
  sys_mon_t *monitor_;
  HObject *object_;
};

ClassHandle *searchTable(const char *name, HObject *loader, bool anyLoader) {
  // The hash is computed once and compared with the stored one, so names are compared only for
  // likely matches. The caller has to hold binClassLock, since classes and hashes are read side by
  // side by index.
  const uint32 hash = stringHash(name);
  for (int32 i = 0; i < nbinclasses; ++i) {
    ClassBlock *c = unhand_class(binclasses[i]);
    if (binclassHashes[i] == hash && std::strcmp(c->name, name) == 0 && (anyLoader || c->loader == loader))
      return binclasses[i];
  }
  return nullptr;
}

ClassHandle *findSystemClass(ExecEnv *ee, const char *name) {
  FindClassArchive(name);
  if (ClassHandle *found = FindLoadedClass(name, nullptr)) return found;
  LookupLock lock(classLoadingLock, nullptr, mayTakeLoadingLock());
  // Asked again under the lock: another thread may have loaded the class while this one waited,
  // and loading it twice would make two classes of one name.
  if (ClassHandle *found = FindLoadedClass(name, nullptr)) return found;
  // A class already in the table is found regardless, but no load starts while an exception is
  // pending.
  if (exceptionOccurred(ee)) return nullptr;
  return LoadClassFromClassPath(name);
}

// Links and, on request, resolves the class; its failure is raised unless
// an exception is already pending.
ClassHandle *linkAndResolve(ExecEnv *ee, ClassHandle *cb, bool16 resolve) {
  const char *message = nullptr;
  const char *error = LinkClass(cb, &message);
  if (error == nullptr && resolve) error = ResolveClass(cb, &message);
  if (error != nullptr) {
    if (!exceptionOccurred(ee)) SignalError(ee, error, message);
    return nullptr;
  }
  // Resolving may run a static initialiser, so an exception can be pending although no error was
  // returned.
  return exceptionOccurred(ee) ? nullptr : cb;
}

// The element class name of an L array name: copied to a buffer, or an
// allocated block for a long name (freed by the holder).
class ElementName {
 public:
  ElementName(const char *first, size_t length) {
    // Names of up to 49 characters fit in the object with their terminator; from 50 on a block of
    // length + 1 is allocated.
    text_ = length < sizeof small_ ? small_ : static_cast<char *>(rt_malloc(length + 1));
    // text() stays null in this case, which FindArrayClass turns into an out-of-memory error.
    if (text_ == nullptr) return;
    std::memcpy(text_, first, length);
    text_[length] = '\0';
  }
  ~ElementName() {
    if (text_ != small_) rt_free(text_);
  }
  // A copy would point into the other object's buffer or free the same block twice.
  ElementName(const ElementName &) = delete;
  ElementName &operator=(const ElementName &) = delete;
  const char *text() const { return text_; }

 private:
  char small_[50];
  char *text_;
};

}  // namespace

ClassHandle *FindClassFromClass(ExecEnv *ee, const char *name, bool16 resolve, ClassHandle *from) {
  if (ee == nullptr) ee = EE();
  HObject *loader = loaderOf(from);
  ClassHandle *cb;
  if (name[0] != '[') {
    // The loader's answer is returned as it is; the linking step at the end of this function is
    // not applied to it.
    if (loader != nullptr) return ClassLoaderFindClass(ee, loader, name, resolve);
    cb = findSystemClass(ee, name);
  } else {
    // Covers both the search for the array class and its making, so two threads do not make it
    // twice. Finding a system element class enters classLoadingLock again on the same thread, so
    // this relies on the monitor being re-entrant.
    LookupLock lock(classLoadingLock, loader, mayTakeLoadingLock());
    cb = FindArrayClass(ee, name, from);
  }
  if (cb == nullptr || exceptionOccurred(ee)) return nullptr;
  return linkAndResolve(ee, cb, resolve);
}

ClassHandle *FindClass(ExecEnv *ee, const char *name, bool16 resolve) {
  ClassHandle *from = nullptr;
  // Only the top frame is asked. Without a frame, or with one that runs no method, the lookup is
  // made as for a system class.
  if (ee != nullptr && ee->currentFrame != nullptr && ee->currentFrame->method != nullptr)
    from = ee->currentFrame->method->fb.clazz;
  return FindClassFromClass(ee, name, resolve, from);
}

ClassHandle *FindStickySystemClass(ExecEnv *ee, const char *name, bool16 resolve) {
  ClassHandle *cb = FindClassFromClass(ee, name, resolve, nullptr);
  if (cb != nullptr) MakeClassSticky(cb);
  return cb;
}

ClassHandle *FindLoadedClass(const char *name, HObject *loader) {
  sysMonitorEnter(binClassLock);
  ClassHandle *found = searchTable(name, loader, false);
  sysMonitorExit(binClassLock);
  return found;
}

// With several loaders the same name may occur more than once; the one earliest in the table is
// returned.
ClassHandle *LockedPreviouslyLoadedAnywhere(const char *name) { return searchTable(name, nullptr, true); }

// This order matches findSystemClass, which enters binClassLock through FindLoadedClass while it
// holds classLoadingLock. The opposite order could deadlock against it.
void EnterClassLoadingLocks(void) {
  sysMonitorEnter(classLoadingLock);
  sysMonitorEnter(binClassLock);
}

void ExitClassLoadingLocks(void) {
  sysMonitorExit(binClassLock);
  sysMonitorExit(classLoadingLock);
}

ClassHandle *FindArrayClass(ExecEnv *ee, const char *name, ClassHandle *from) {
  HObject *fromLoader = loaderOf(from);
  // A system class can only reach system element classes, so the array's loader is known to be
  // null and the table can be searched before the name is taken apart.
  if (fromLoader == nullptr) {
    if (ClassHandle *found = FindLoadedClass(name, nullptr)) return found;
  }
  const char *p = name;
  while (*p == '[') ++p;
  // For "[[Ljava/lang/String;" the depth is 2 and the type T_CLASS, with java/lang/String as
  // element; "[I" gives depth 1 and T_INT.
  const int32 depth = static_cast<int32>(p - name);
  const int32 type = elementTypeOf(*p);
  if (type == 0) return nullptr;
  ClassHandle *element = nullptr;
  HObject *loader = nullptr;
  if (type == T_CLASS) {
    const char *end = std::strchr(p + 1, ';');
    // The semicolon must be there and must end the name.
    if (end == nullptr || end[1] != '\0') return nullptr;
    ElementName elementName(p + 1, static_cast<size_t>(end - (p + 1)));
    if (elementName.text() == nullptr) {
      SignalOutOfMemory();
      return nullptr;
    }
    // The element is linked but not resolved here; finishResolution resolves it when the array
    // class itself is resolved.
    element = FindClassFromClass(ee, elementName.text(), PR_FALSE, from);
    if (element == nullptr) return nullptr;
    // An array class belongs to the loader of its element, not to the loader of the class that
    // asked.
    loader = unhand_class(element)->loader;
  } else if (p[1] != '\0') {
    // A primitive letter must be the last character, so a name like "[Ix" is refused.
    return nullptr;
  }
  // Had to wait for the element's loader. Classes of different loaders asking for an array of one
  // system class thus share a single array class.
  if (fromLoader != nullptr) {
    if (ClassHandle *found = FindLoadedClass(name, loader)) return found;
  }
  return MakeArrayClassBlock(name, type, depth, element, loader);
}

ClassHandle *FindPrimitiveClass(const char *name) {
  for (PrimitiveClass &p : g_primitives) {
    if (std::strcmp(p.name, name) != 0) continue;
    if (p.made != nullptr) return p.made;
    ClassHandle *cb = MakePrimitiveClassBlock(p.name, p.letter, p.typeCode, p.valueSize, p.elementSize);
    if (cb == nullptr) return nullptr;
    const char *message = nullptr;
    if (LinkClass(cb, &message) != nullptr || ResolveClass(cb, &message) != nullptr) return nullptr;
    // Remembered only after linking and resolving succeeded, so a failure leaves the entry empty
    // and a later request starts over.
    p.made = cb;
    return cb;
  }
  return nullptr;
}

void MakeAllPrimitiveClasses(void) {
  for (const PrimitiveClass &p : g_primitives) FindPrimitiveClass(p.name);
}

void *FindStaticFieldAddress(ClassHandle *cb, const char *name) {
  // Looks at the fields this class declares itself; those of superclasses are not searched.
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->fields_count; ++i) {
    FieldBlock *f = &c->fields[i];
    if ((f->access & ACC_STATIC) == 0 || std::strcmp(f->name, name) != 0) continue;
    // Eight-byte values are kept outside the field block and reached through a pointer, while the
    // rest sit in the block itself.
    if (f->signature[0] == 'J' || f->signature[0] == 'D') return f->u.address;
    return &f->u.value;
  }
  return nullptr;
}
