// jvjrienv.cpp: the environment interface's operations on classes,
// exceptions, global references, objects, method calls and fields.
//
// Every operation finds its ExecEnv at the JRIEnv itself.  Method
// identifiers are name-and-type identifiers looked up at each call;
// instance field identifiers are the field's byte offset in the body,
// static ones the address of the value.  Field access checks what it
// must not write through: a null object raises NullPointerException and
// the -1 of a failed lookup raises NoSuchFieldError.

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "classes/jcobject.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvinvoke.h"
#include "jvpool.h"
#include "beanvm16/jvthread.h"
#include "jri/jvjri.h"

namespace {

constexpr char kInvalidField[] = "native method specified an invalid field";

// A jref is the object handle's own pointer, so H and R only cast: nothing is registered or kept
// alive, and null stays null. R takes a const void pointer so that class handles and plain objects
// both pass through it.
HObject *H(jref r) { return reinterpret_cast<HObject *>(r); }
jref R(const void *h) { return reinterpret_cast<jref>(const_cast<void *>(h)); }

// The identifier of a name and signature, -1 unless the class passes.
JRIMethodID methodID(JRIEnv *env, jref clazz, const char *name, const char *sig) {
  // Whether the class has such a method is not looked up here. The identifier is made from the
  // name and signature alone, and the search happens when jri_InvokeMethod receives it.
  ClassHandle *cb = jri_CheckClass(jri_Env(env), H(clazz));
  if (cb == nullptr) return -1;
  return static_cast<JRIMethodID>(NameAndTypeToHash(name, sig, cb));
}

// Serves both field identifier functions. Null means that the class check or the field lookup
// failed, which the callers turn into -1; static and instance fields are both returned, so each
// caller must check the kind.
FieldBlock *lookupField(JRIEnv *env, jref clazz, const char *name, const char *sig) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = jri_CheckClass(ee, H(clazz));
  if (cb == nullptr) return nullptr;
  return jri_CheckField(ee, cb, NameAndTypeToHash(name, sig, cb), nullptr);
}

bool isStaticField(const FieldBlock *fb) { return (fb->access & ACC_STATIC) != 0; }

// The word of an instance field, or null after the exception of a null
// object or an invalid identifier.
uint32 *instanceSlot(JRIEnv *env, jref obj, JRIFieldID id) {
  // The null test comes first, so a null object with a bad identifier raises NullPointerException.
  // Offset 0 is valid, hence only negative values are refused. The upper end is not checked: the
  // identifier must belong to a field of this object's class.
  ExecEnv *ee = jri_Env(env);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  if (id < 0) {
    SignalError(ee, "java/lang/NoSuchFieldError", kInvalidField);
    return nullptr;
  }
  // The offset counts bytes, so it is added to a char pointer before the cast to words: identifier
  // 8 gives the third 32-bit word of the body, not the ninth.
  return reinterpret_cast<uint32 *>(static_cast<char *>(H(obj)->body) + id);
}

uint32 *staticSlot(JRIEnv *env, JRIFieldID id) {
  // Here the identifier is an address. An address may have its top bit set, so the sign test of
  // instanceSlot would not do; only the -1 of a failed lookup and the null address are refused.
  if (id == -1 || id == 0) {
    SignalError(jri_Env(env), "java/lang/NoSuchFieldError", kInvalidField);
    return nullptr;
  }
  return reinterpret_cast<uint32 *>(id);
}

// Reading and writing a field's word by the value's kind.
template <typename T> T readSlot(const uint32 *slot) {
  // Eight-byte kinds span two consecutive words. Copying bytes avoids relying on eight-byte
  // alignment of the slot or reading it through a pointer of another type.
  if constexpr (sizeof(T) == 8) {
    T v;
    std::memcpy(&v, slot, 8);
    return v;
  } else if constexpr (std::is_same_v<T, jfloat>) {
    // The bits are copied, not converted: the word 0x3F800000 must read as 1.0, while a
    // static_cast would give 1065353216.0.
    T v;
    std::memcpy(&v, slot, 4);
    return v;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(*slot);
  } else {
    // Narrow kinds occupy a whole word and are cut back to their own width: 0xFFFFFFFE reads as
    // the jshort -2.
    return static_cast<T>(*slot);
  }
}
// The inverse of readSlot; the two must agree on the layout of each kind. A narrow value fills all
// 32 bits of its word, so nothing of the old value remains: the jshort -2 is stored as 0xFFFFFFFE,
// the jchar 0xFFFE as 0x0000FFFE.
template <typename T> void writeSlot(uint32 *slot, T value) {
  if constexpr (sizeof(T) == 8 || std::is_same_v<T, jfloat>) {
    std::memcpy(slot, &value, sizeof value);
  } else if constexpr (std::is_pointer_v<T>) {
    *slot = reinterpret_cast<uint32>(value);
  } else {
    // Signed kinds widen with their sign, unsigned ones with zeros.
    *slot = static_cast<uint32>(static_cast<int32>(value));
  }
}

// The general template has no body, so each result kind in JRI_KINDS needs its own specialisation
// below, and these must stand before JRI_CALLS is expanded, which uses them.
template <typename T> T fromValue(const JRIValue &v);
template <> jref fromValue<jref>(const JRIValue &v) { return v.l; }
template <> jbool fromValue<jbool>(const JRIValue &v) { return v.z; }
template <> jbyte fromValue<jbyte>(const JRIValue &v) { return v.b; }
template <> jchar fromValue<jchar>(const JRIValue &v) { return v.c; }
template <> jshort fromValue<jshort>(const JRIValue &v) { return v.s; }
template <> jint fromValue<jint>(const JRIValue &v) { return v.i; }
template <> jlong fromValue<jlong>(const JRIValue &v) { return v.j; }
template <> jfloat fromValue<jfloat>(const JRIValue &v) { return v.f; }
template <> jdouble fromValue<jdouble>(const JRIValue &v) { return v.d; }

// The args pointer is untyped and only the pusher knows its form: jri_PushArgs goes with the
// address of a va_list, jri_PushArgArray with a JRIValue array. Mixing the pairs would misread the
// arguments. For static calls the target is the class, otherwise the object.
JRIValue invoke(JRIEnv *env, jref target, JRIMethodID id, JRIPusher pusher, void *args, bool isStatic) {
  return jri_InvokeMethod(jri_Env(env), H(target), static_cast<uint32>(id), pusher, args, isStatic);
}

// On platforms where va_list is an array type, a va_list parameter is really a pointer, and its
// address has the wrong type for the pusher. The local copy is a true va_list whose address can be
// passed on. The result waits in v because va_end must run before the return.
JRIValue invokeList(JRIEnv *env, jref target, JRIMethodID id, va_list args, bool isStatic) {
  va_list copy;
  va_copy(copy, args);
  const JRIValue v = invoke(env, target, id, jri_PushArgs, &copy, isStatic);
  va_end(copy);
  return v;
}

// A new instance of the class whose constructor `id` runs with the
// arguments; the object even when the constructor raised.
jref newObject(JRIEnv *env, jref clazz, JRIMethodID id, JRIPusher pusher, void *args) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = jri_CheckClass(ee, H(clazz));
  if (cb == nullptr) return nullptr;
  // Either bit is enough to refuse the class, and the class name becomes the detail message. The
  // test stands before resolution and allocation, so a refused class causes neither.
  if ((unhand_class(cb)->access & (ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
    SignalError(ee, "java/lang/InstantiationException", unhand_class(cb)->name);
    return nullptr;
  }
  // A class defined but not yet resolved has no method table to give.
  if (!jri_ResolveClass(ee, cb)) return nullptr;
  HObject *obj = newobject(cb, nullptr, ee);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // The constructor runs as an instance call on the fresh object and its result is dropped. Since
  // the object is returned either way, a caller learns of a raised exception only by asking
  // jri_ExceptionOccurred.
  jri_InvokeMethod(ee, obj, static_cast<uint32>(id), pusher, args, false);
  return R(obj);
}

}  // namespace

extern "C" {

void jri_InitEnv(ExecEnv *ee) {
  // The position in this array is the slot number by which the interfaces find their environment
  // again: reflection must stay at 2, the debugger at 3, and the last two at 4 and 5. Reordering
  // it breaks the jri_EnvOfSlot calls that pass those numbers.
  const void *const tables[JRI_INTERFACE_COUNT] = {&jri_EnvInterface,        &jri_RuntimeInterface,
                                                   &jri_ReflectionInterface, &jri_DebuggerInterface,
                                                   &jri_Interface5Interface, &jri_Interface6Interface};
  // The length is that of the destination, so ee->interfaces must have no more entries than the
  // table above.
  std::memcpy(ee->interfaces, tables, sizeof ee->interfaces);
}

void *jri_QueryInterface(JRIEnv *env, const JRIInterfaceID *id) { return jri_LookupInterface(jri_Env(env), id); }

// A class that cannot be found is reported by null alone. The exception state is cleared after
// every lookup, so an exception that was pending before the call is dropped too.
jref jri_FindClass(JRIEnv *env, jint, const char *name) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = FindClass(ee, name, TRUE);
  ee->exceptionKind = 0;
  ee->exception = nullptr;
  return R(cb);
}

void jri_Throw(JRIEnv *env, jint, jref obj) {
  ExecEnv *ee = jri_Env(env);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return;
  }
  if (!is_instance_of(H(obj), classJavaLangThrowable, ee)) {
    SignalError(ee, "java/lang/IllegalAccessError", "object is not an instance of java.lang.Throwable");
    return;
  }
  // The trace is filled in at the throw, so it describes the frames of this call instead of the
  // place where the object was constructed.
  FillInStackTrace(H(obj), ee);
  // The object alone does not make an exception pending; a positive exceptionKind does, and
  // jri_ExceptionOccurred reads the object only then.
  ee->exception = H(obj);
  ee->exceptionKind = 1;
}

void jri_ThrowNew(JRIEnv *env, jint, jref clazz, const char *message) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = jri_CheckClass(ee, H(clazz));
  if (cb == nullptr) return;
  // Throwable itself is accepted by the comparison, so is_subclass_of is asked only about other
  // classes.
  if (cb != classJavaLangThrowable && !is_subclass_of(cb, classJavaLangThrowable, ee)) {
    SignalError(ee, "java/lang/IllegalAccessError", "class is not a subclass of java.lang.Throwable");
    return;
  }
  SignalErrorOfClass(ee, cb, message);
}

jref jri_ExceptionOccurred(JRIEnv *env, jint) {
  ExecEnv *ee = jri_Env(env);
  return ee->exceptionKind > 0 ? R(ee->exception) : nullptr;
}
void jri_ExceptionDescribe(JRIEnv *env, jint) { exceptionDescribe(jri_Env(env)); }
// Only the kind is reset. The old object stays in ee->exception but is no longer reported, because
// jri_ExceptionOccurred tests the kind first.
void jri_ExceptionClear(JRIEnv *env, jint) { jri_Env(env)->exceptionKind = 0; }

// A jglobal is a reference into a table, not an object pointer, so it must go through
// jri_GetGlobalRef before it can serve as a jref.
jglobal jri_NewGlobalRef(JRIEnv *env, jint, jref obj) { return jri_TableNewRef(jri_Env(env), H(obj)); }
void jri_DisposeGlobalRef(JRIEnv *env, jint, jglobal ref) { jri_TableDisposeRef(jri_Env(env), ref); }
jref jri_GetGlobalRef(JRIEnv *env, jint, jglobal ref) { return R(jri_TableGetRef(jri_Env(env), ref)); }
void jri_SetGlobalRef(JRIEnv *env, jint, jglobal ref, jref obj) { jri_TableSetRef(jri_Env(env), ref, H(obj)); }
// Handles are compared as pointers, so two nulls count as the same object.
jbool jri_IsSameObject(JRIEnv *, jint, jref a, jref b) { return a == b; }

jref jri_NewObjectV(JRIEnv *env, jint, jref clazz, JRIMethodID id, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const jref obj = newObject(env, clazz, id, jri_PushArgs, &copy);
  va_end(copy);
  return obj;
}
jref jri_NewObjectA(JRIEnv *env, jint, jref clazz, JRIMethodID id, JRIValue *args) {
  return newObject(env, clazz, id, jri_PushArgArray, args);
}

jref jri_GetObjectClass(JRIEnv *, jint, jref obj) { return R(java_lang_Object_getClass(H(obj))); }

// A clazz that fails the class check answers false, just like an object of another class.
jbool jri_IsInstanceOf(JRIEnv *env, jint, jref obj, jref clazz) {
  ClassHandle *cb = jri_CheckClass(jri_Env(env), H(clazz));
  return cb != nullptr && is_instance_of(H(obj), cb, jri_Env(env));
}

// The second class is checked only when the first one passed, so a non-null `of` also means a
// non-null `cb`. A class counts as a subclass of itself.
jbool jri_IsSubclassOf(JRIEnv *env, jint, jref clazz, jref super) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = jri_CheckClass(ee, H(clazz));
  ClassHandle *of = cb == nullptr ? nullptr : jri_CheckClass(ee, H(super));
  return of != nullptr && (cb == of || is_subclass_of(cb, of, ee));
}

JRIMethodID jri_GetMethodID(JRIEnv *env, jint, jref clazz, const char *name, const char *sig) {
  return methodID(env, clazz, name, sig);
}
// Identical to jri_GetMethodID: the identifier does not record whether the method is static. That
// is decided by the call function it is later given to.
JRIMethodID jri_GetStaticMethodID(JRIEnv *env, jint, jref clazz, const char *name, const char *sig) {
  return methodID(env, clazz, name, sig);
}

JRIFieldID jri_GetFieldID(JRIEnv *env, jint, jref clazz, const char *name, const char *sig) {
  FieldBlock *fb = lookupField(env, clazz, name, sig);
  if (fb == nullptr) return -1;
  // The union u holds an offset only for instance fields. For a static field it holds the value or
  // its address, which must not be handed out as an offset.
  if (isStaticField(fb)) {
    SignalError(jri_Env(env), "java/lang/NoSuchFieldError", "static field accessed with non-static accessor");
    return -1;
  }
  return static_cast<JRIFieldID>(fb->u.offset);
}

JRIFieldID jri_GetStaticFieldID(JRIEnv *env, jint, jref clazz, const char *name, const char *sig) {
  FieldBlock *fb = lookupField(env, clazz, name, sig);
  if (fb == nullptr) return -1;
  if (!isStaticField(fb)) {
    SignalError(jri_Env(env), "java/lang/NoSuchFieldError", "non-static field accessed with static accessor");
    return -1;
  }
  // A long or double does not fit the 32-bit word in the field block, so u.address points to its
  // storage; any other static lives in u.value itself, and the identifier is that word's address.
  // Only the first character decides: "J" is wide, but "[J" is an array reference and takes one
  // word.
  const bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
  return static_cast<JRIFieldID>(wide ? reinterpret_cast<uint32>(fb->u.address) : reinterpret_cast<uint32>(&fb->u.value));
}

}  // extern "C"

// The calls of every result kind and form, and the field accessors.
#define JRI_KINDS(X)  \
  X(, jref)           \
  X(Boolean, jbool)   \
  X(Byte, jbyte)      \
  X(Char, jchar)      \
  X(Short, jshort)    \
  X(Int, jint)        \
  X(Long, jlong)      \
  X(Float, jfloat)    \
  X(Double, jdouble)

// Defines four functions for a kind: instance and static, each with a va_list (V) or an array (A).
// Int gives jri_CallMethodIntV, while the empty Kind of jref gives plain jri_CallMethodV. The V
// forms must go through invokeList for its va_list copy.
#define JRI_CALLS(Kind, ctype)                                                                         \
  extern "C" ctype jri_CallMethod##Kind##V(JRIEnv *env, jint, jref obj, JRIMethodID id, va_list args) { \
    return fromValue<ctype>(invokeList(env, obj, id, args, false));                                    \
  }                                                                                                    \
  extern "C" ctype jri_CallMethod##Kind##A(JRIEnv *env, jint, jref obj, JRIMethodID id, JRIValue *args) { \
    return fromValue<ctype>(invoke(env, obj, id, jri_PushArgArray, args, false));                     \
  }                                                                                                    \
  extern "C" ctype jri_CallStaticMethod##Kind##V(JRIEnv *env, jint, jref clazz, JRIMethodID id,         \
                                                 va_list args) {                                       \
    return fromValue<ctype>(invokeList(env, clazz, id, args, true));                                   \
  }                                                                                                    \
  extern "C" ctype jri_CallStaticMethod##Kind##A(JRIEnv *env, jint, jref clazz, JRIMethodID id,         \
                                                 JRIValue *args) {                                     \
    return fromValue<ctype>(invoke(env, clazz, id, jri_PushArgArray, args, true));                    \
  }
// Nine kinds times four forms make 36 functions. A new kind in JRI_KINDS also needs a fromValue
// specialisation and a branch in readSlot and writeSlot that suits it.
JRI_KINDS(JRI_CALLS)

#define JRI_FIELDS(Kind, ctype)                                                                        \
  extern "C" ctype jri_GetField##Kind(JRIEnv *env, jint, jref obj, JRIFieldID id) {                    \
    const uint32 *slot = instanceSlot(env, obj, id);                                                   \
    return slot == nullptr ? ctype{} : readSlot<ctype>(slot);                                          \
  }                                                                                                    \
  extern "C" void jri_SetField##Kind(JRIEnv *env, jint, jref obj, JRIFieldID id, ctype value) {       \
    if (uint32 *slot = instanceSlot(env, obj, id)) writeSlot<ctype>(slot, value);                      \
  }                                                                                                    \
  extern "C" ctype jri_GetStaticField##Kind(JRIEnv *env, jint, jref, JRIFieldID id) {                  \
    const uint32 *slot = staticSlot(env, id);                                                          \
    return slot == nullptr ? ctype{} : readSlot<ctype>(slot);                                          \
  }                                                                                                    \
  extern "C" void jri_SetStaticField##Kind(JRIEnv *env, jint, jref, JRIFieldID id, ctype value) {     \
    if (uint32 *slot = staticSlot(env, id)) writeSlot<ctype>(slot, value);                             \
  }
JRI_KINDS(JRI_FIELDS)

namespace {

// The method an entry "name(signature)" names, of either kind; null after
// NoSuchMethodError.
MethodBlock *registeredMethod(ExecEnv *ee, ClassHandle *cb, const char *entry) {
  // The entry is split at the first parenthesis, which stays with the signature: "run(I)V" gives
  // length 3, the name "run" and the signature "(I)V".
  const char *paren = std::strchr(entry, '(');
  char name[256];
  const size_t length = paren == nullptr ? std::strlen(entry) : static_cast<size_t>(paren - entry);
  // The precision is capped at 255 so that the name and its terminator fit the buffer; a longer
  // name is looked up by its first 255 characters.
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length < 255 ? length : 255), entry);
  const uint32 id = NameAndTypeToHash(name, paren == nullptr ? "" : paren, cb);
  // The two lookups differ only in the last flag, one for each kind of method. The exception of
  // the first miss is cleared so that it does not survive a successful second lookup; a second
  // miss leaves its own pending.
  MethodBlock *mb = jri_FindMethod(ee, cb, id, FALSE);
  if (mb != nullptr) return mb;
  ee->exceptionKind = 0;
  return jri_FindMethod(ee, cb, id, TRUE);
}

}  // namespace

extern "C" {

// Natives are bound by the lazy linker from the loaded libraries: the
// registration only checks that each named method is a declared native.
void jri_RegisterNatives(JRIEnv *env, jint, jref clazz, char **names, void **) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *cb = jri_CheckClass(ee, H(clazz));
  // The names array must end with a null entry. The first entry that is missing or not native ends
  // the loop with its exception pending, and later entries are not looked at.
  for (char **entry = names; cb != nullptr && *entry != nullptr; ++entry) {
    MethodBlock *mb = registeredMethod(ee, cb, *entry);
    if (mb == nullptr) return;
    if ((mb->fb.access & ACC_NATIVE) == 0) {
      SignalError(ee, "java/lang/NoSuchMethodError", "tried to register undeclared native method");
      return;
    }
  }
}

// jri_RegisterNatives stores nothing, so there is nothing to undo.
void jri_UnregisterNatives(JRIEnv *, jint, jref) {}

}  // extern "C"

// Goes from the running system thread to its Thread object and on to the environment in eetop. The
// VM is tested first because the thread lookup only makes sense while it lives. A thread without a
// Java identity gets null until jri_NewEnv binds one.
extern "C" JRIEnv *JRI_GetCurrentEnv(void) {
  if (!JavaVMIsAlive()) return nullptr;
  HObject *thread = sysThreadGetJavaThread(sysThreadSelf());
  if (thread == nullptr) return nullptr;
  return reinterpret_cast<JRIEnv *>(static_cast<Classjava_lang_Thread *>(thread->body)->eetop);
}
