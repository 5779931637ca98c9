// jsjreflect.cpp: the two reflection tables.  Each Java value a script
// sees is one script object of class Java or JavaArray (javaReflections),
// each script object Java sees one corvane.javascript.JSObject wrapper
// (jsReflections).  A wrapper is made outside the table's monitor, since
// its constructor runs Java code; meanwhile its entry holds kMakingWrapper
// and other threads asking for the same object wait on the monitor.
#include "basert16/prgc.h"
#include "basert16/prlong.h"
#include "javabridge/jsjpriv.h"

namespace {

constexpr char kRootFinderName[] = "scan JS reflections of java objects";

// Drops the two low bits, so keys four bytes apart get neighbouring numbers: 0x1000 gives 0x400
// and 0x1004 gives 0x401. The raw lookups below pass this hash themselves, so they and the tables
// must keep using the same function.
PRHashNumber hashPointer(const void *key) {
  return static_cast<PRHashNumber>(reinterpret_cast<prword>(key) >> 2);
}

intn samePointer(const void *a, const void *b) { return a == b; }

PRHashTable *newTable() { return PR_NewHashTable(256, hashPointer, samePointer, samePointer, nullptr, nullptr); }

// The key of a reflected value: one name string per class, never an
// object handle, stands for the class.
const void *keyOf(int16 kind, JHandle *handle) {
  // A class reflected as kClass and the same handle reflected as a plain kObject therefore have
  // different keys and become two script objects.
  if (kind == kClass) return unhand_class(reinterpret_cast<ClassHandle *>(handle))->name;
  return handle;
}

// Holds the monitor to the end of the scope, so an early return releases it too. The monitor is
// re-entrant, which jsj_ReflectJava relies on: allocating a script object can start a collection,
// and a finalizer then enters the same monitor on the same thread through
// jsj_ForgetJavaReflection.
class Lock {
 public:
  explicit Lock(PRMonitor *monitor) : monitor_(monitor) { PR_EnterMonitor(monitor_); }
  ~Lock() { PR_ExitMonitor(monitor_); }
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;

 private:
  PRMonitor *monitor_;
};

intn markReflection(PRHashEntry *entry, intn, void *info) {
  auto *obj = static_cast<JSObject *>(entry->value);
  auto *record = static_cast<JSJavaRecord *>(JS_GetPrivate(nullptr, obj));
  if (record != nullptr) static_cast<PRGCInfo *>(info)->rootPointer(record->handle);
  return HT_ENUMERATE_NEXT;
}

// Keeps every reflected Java value alive while its entry exists.
void scanReflections(void *) {
  if (jsj.javaReflectionsLock == nullptr) return;
  Lock lock(jsj.javaReflectionsLock);
  PR_HashTableEnumerateEntries(jsj.javaReflections, markReflection, PR_GetGCInfo());
}

// A new script object of the record's class holding it ("length" set for
// an array); null after reporting.
JSObject *newReflection(JSContext *cx, const JSJavaRecord &fields, JSObject *reuse) {
  JSClass *clasp = fields.kind == kArray ? &jsj_JavaArrayClass : &jsj_JavaObjectClass;
  // An offered object is taken only when it is of the wanted class and holds no record yet;
  // overwriting its private data would lose the record already there. An array offered an object
  // of class Java gets a fresh JavaArray object instead.
  if (reuse != nullptr && (JS_GetClass(reuse) != clasp || JS_GetPrivate(cx, reuse) != nullptr))
    reuse = nullptr;
  auto *record = static_cast<JSJavaRecord *>(JS_malloc(cx, sizeof(JSJavaRecord)));
  if (record == nullptr) return nullptr;
  *record = fields;
  JSObject *obj = reuse != nullptr ? reuse : JS_NewObject(cx, clasp, nullptr, nullptr);
  if (obj == nullptr || !JS_SetPrivate(cx, obj, record)) {
    JS_free(cx, record);
    return nullptr;
  }
  if (fields.kind == kArray) {
    const int32 length = ArrayLength(reinterpret_cast<HArray *>(fields.handle));
    if (!JS_DefineProperty(cx, obj, "length", INT_TO_JSVAL(length), nullptr, nullptr,
                           JSPROP_READONLY | JSPROP_PERMANENT)) {
      // The object already holds the record here. It is detached before the free, or the object's
      // finalizer would later free it a second time.
      JS_SetPrivate(cx, obj, nullptr);
      JS_free(cx, record);
      return nullptr;
    }
  }
  return obj;
}

// Gives every waiter on jsReflections its turn; the caller holds the lock.
void wakeWrapperWaiters() { PR_NotifyAll(jsj.jsReflectionsLock); }

// Runs for each entry as jsj_FinishReflections empties the table. Java may still hold the wrapper,
// so its internal field is set to 0 and js_GetWrappedJSObject then yields null for it. A
// placeholder has neither a wrapper nor a root, so it is just removed.
intn clearWrapperLink(PRHashEntry *entry, intn, void *env) {
  if (entry->value != kMakingWrapper) {
    JSJ_JRI(static_cast<JRIEnv *>(env), SetFieldInt, jsj_Ref(static_cast<JHandle *>(entry->value)),
            jsj.internalField, 0);
    // The root is the address of the key inside the entry, so it must go before the entry's memory
    // does.
    js_RemoveRootRT(jsj.runtime, &entry->key);
  }
  return HT_ENUMERATE_REMOVE;
}

}  // namespace

// Makes only what is not there yet, so a start after jsj_FinishReflections, which drops the tables
// but keeps the monitors, or after a partial failure fills in the rest.
bool jsj_InitReflections(JSRuntime *rt) {
  if (jsj.javaReflections == nullptr) jsj.javaReflections = newTable();
  if (jsj.jsReflections == nullptr) jsj.jsReflections = newTable();
  if (jsj.javaReflections == nullptr || jsj.jsReflections == nullptr) return false;
  static bool registered = false;
  if (!registered) registered = PR_RegisterRootFinder(scanReflections, kRootFinderName, rt) == 0;
  if (jsj.javaReflectionsLock == nullptr) jsj.javaReflectionsLock = PR_NewNamedMonitor("javaReflections");
  if (jsj.jsReflectionsLock == nullptr) jsj.jsReflectionsLock = PR_NewNamedMonitor("jsReflections");
  return registered && jsj.javaReflectionsLock != nullptr && jsj.jsReflectionsLock != nullptr;
}

void jsj_FinishReflections(JRIEnv *env) {
  {
    Lock lock(jsj.javaReflectionsLock);
    if (jsj.javaReflections != nullptr) PR_HashTableDestroy(jsj.javaReflections);
    jsj.javaReflections = nullptr;
  }
  if (env == nullptr || jsj.jsReflectionsLock == nullptr) return;
  Lock lock(jsj.jsReflectionsLock);
  if (jsj.jsReflections == nullptr) return;
  PR_HashTableEnumerateEntries(jsj.jsReflections, clearWrapperLink, env);
  PR_HashTableDestroy(jsj.jsReflections);
  jsj.jsReflections = nullptr;
  wakeWrapperWaiters();
}

JSObject *jsj_ReflectJava(JSContext *cx, const JSJavaRecord &fields, JSObject *reuse) {
  if (jsj.javaReflectionsLock == nullptr) return nullptr;
  // Held from the lookup to the add, so two threads asking for the same value cannot both make an
  // object for it.
  Lock lock(jsj.javaReflectionsLock);
  if (jsj.javaReflections == nullptr) return nullptr;
  const void *key = keyOf(fields.kind, fields.handle);
  if (auto *found = static_cast<JSObject *>(PR_HashTableLookup(jsj.javaReflections, key))) return found;
  JSObject *obj = newReflection(cx, fields, reuse);
  if (obj == nullptr) return nullptr;
  if (PR_HashTableAdd(jsj.javaReflections, key, obj) == nullptr) {
    JS_ReportOutOfMemory(cx);
    return nullptr;  // its finalizer frees the record, finding no entry
  }
  return obj;
}

void jsj_ForgetJavaReflection(const JSJavaRecord *record) {
  if (jsj.javaReflectionsLock == nullptr) return;
  Lock lock(jsj.javaReflectionsLock);
  if (jsj.javaReflections == nullptr) return;
  const void *key = keyOf(record->kind, record->handle);
  // Only this object's entry: a reflection that failed to enter the table
  // must not take another's.
  PRHashEntry **link = PR_HashTableRawLookup(jsj.javaReflections, hashPointer(key), key);
  // The record's address tells whose entry this is, so the object must still have the record as
  // its private data when its finalizer calls here, and the record can be freed only afterwards.
  if (*link != nullptr && JS_GetPrivate(nullptr, static_cast<JSObject *>((*link)->value)) == record)
    PR_HashTableRawRemove(jsj.javaReflections, link, *link);
}

bool jsj_ArrayElementSignature(HArray *array, const char **signature, ClassHandle **cls) {
  // Indexed by the VM's array type number: 10 gives "I" with a null class, T_CLASS gives "L" with
  // the class read from the array, and 3 has no letter and returns false with both outputs
  // untouched.
  static constexpr const char *kByType[] = {nullptr, nullptr, "L", nullptr, "Z", "C",
                                            "F",     "D",     "B", "S",     "I", "J"};
  const int32 type = ArrayTypeOfMethods(array->methods);
  if (type < 0 || type >= static_cast<int32>(sizeof kByType / sizeof kByType[0]) || kByType[type] == nullptr)
    return false;
  *signature = kByType[type];
  *cls = type == T_CLASS ? *jsj_vm.ArrayElementClassSlot(array) : nullptr;
  return true;
}

JSObject *js_ReflectJObjectToJSObject(JSContext *cx, JHandle *handle) {
  if (jsj_EnsureJava(cx) == nullptr || handle == nullptr) return nullptr;
  JSJavaRecord fields{kObject, handle, nullptr, nullptr};
  if (ArrayTypeOfMethods(handle->methods) != 0) {
    fields.kind = kArray;
    if (!jsj_ArrayElementSignature(reinterpret_cast<HArray *>(handle), &fields.signature, &fields.cls)) {
      JS_ReportError(cx, "internal error: array of unknown element type");
      return nullptr;
    }
  } else {
    fields.cls = jsj_ClassOf(handle);
  }
  return jsj_ReflectJava(cx, fields, nullptr);
}

JSObject *jsj_ReflectClass(JSContext *cx, ClassHandle *cls) {
  if (jsj_EnsureJava(cx) == nullptr) return nullptr;
  return jsj_ReflectJava(cx, JSJavaRecord{kClass, reinterpret_cast<JHandle *>(cls), cls, nullptr}, nullptr);
}

// The first thread to ask puts kMakingWrapper in the table, leaves the monitor, constructs the
// wrapper, then enters again to replace the mark with it, or to remove the mark on failure. Both
// outcomes notify the waiters.
JHandle *js_ReflectJSObjectToJObject(JSContext *cx, JSObject *obj) {
  if (jsj_EnsureJava(cx) == nullptr) return nullptr;
  ClassHandle *wrapperClass = jsj_PinnedClass(cx, kJSObject);
  if (wrapperClass == nullptr || jsj.jsReflectionsLock == nullptr) return nullptr;
  {
    Lock lock(jsj.jsReflectionsLock);
    if (jsj.jsReflections == nullptr) return nullptr;
    void *found;
    // One monitor serves all objects, so a wake may concern another one and the entry is looked up
    // again. Afterwards a finished wrapper is returned, while an empty slot means the maker failed
    // and this thread takes over.
    while ((found = PR_HashTableLookup(jsj.jsReflections, obj)) == kMakingWrapper)
      PR_Wait(jsj.jsReflectionsLock, LL_MAXINT);
    if (found != nullptr) return static_cast<JHandle *>(found);
    if (PR_HashTableAdd(jsj.jsReflections, obj, kMakingWrapper) == nullptr) {
      JS_ReportOutOfMemory(cx);
      return nullptr;
    }
  }
  HObject *wrapper = jsj_NewJavaObjectOfClass(cx, nullptr, wrapperClass, "()");
  JRIEnv *env = wrapper != nullptr ? jsj_EnsureJava(cx) : nullptr;
  Lock lock(jsj.jsReflectionsLock);
  PRHashEntry *entry = nullptr;
  if (env != nullptr && jsj.jsReflections != nullptr) {
    JSJ_JRI(env, SetFieldInt, jsj_Ref(wrapper), jsj.internalField,
            static_cast<jint>(reinterpret_cast<prword>(obj)));
    entry = PR_HashTableAdd(jsj.jsReflections, obj, wrapper);
  }
  // Rooting the key keeps obj alive as long as the entry exists, so the address in the wrapper's
  // field stays valid.
  if (entry == nullptr || !JS_AddRoot(cx, &entry->key)) {
    // The waiters find no entry and make the wrapper themselves.
    if (jsj.jsReflections != nullptr) PR_HashTableRemove(jsj.jsReflections, obj);
    wakeWrapperWaiters();
    return nullptr;
  }
  wakeWrapperWaiters();
  return wrapper;
}

JSObject *js_GetWrappedJSObject(JRIEnv *env, JHandle *wrapper) {
  if (wrapper == nullptr || jsj.jsReflectionsLock == nullptr || jsj.internalField == -1) return nullptr;
  const jint field = JSJ_JRI(env, GetFieldInt, jsj_Ref(wrapper), jsj.internalField);
  auto *obj = reinterpret_cast<JSObject *>(static_cast<prword>(static_cast<uint32>(field)));
  if (obj == nullptr) return nullptr;
  Lock lock(jsj.jsReflectionsLock);
  if (jsj.jsReflections == nullptr) return nullptr;
  // The field alone is not enough: the table must map obj back to this very wrapper. A wrapper
  // whose rooting failed has its field set but no entry, and gives null.
  return PR_HashTableLookup(jsj.jsReflections, obj) == wrapper ? obj : nullptr;
}

void js_RemoveReflection(void *, JSObject *obj) {
  if (jsj.jsReflectionsLock == nullptr) return;
  Lock lock(jsj.jsReflectionsLock);
  if (jsj.jsReflections == nullptr) return;
  PRHashEntry **link = PR_HashTableRawLookup(jsj.jsReflections, hashPointer(obj), obj);
  PRHashEntry *entry = *link;
  // A placeholder belongs to the thread still making the wrapper, and it has no root to remove.
  if (entry == nullptr || entry->value == kMakingWrapper) return;
  js_RemoveRootRT(jsj.runtime, &entry->key);
  PR_HashTableRawRemove(jsj.jsReflections, link, entry);
}
