// jvjnifield.cpp: field IDs and the field accessors of native code.
//
// A field ID is the field's block.  An instance field lives at its offset
// in the object's body, a static one in its block's value word (a long or
// double at the 8 bytes that word points at); every field of 32 bits or
// fewer fills a whole 32-bit slot.  Reads take the slot's low bits for the
// type; writes extend the value to the slot by the C type's signedness
// (boolean and char zero-extended, byte and short sign-extended), floats
// keep their bits.  Nothing checks access, so final fields are written
// too; the static accessors ignore their class and initialise nothing.
// A null object given to an instance accessor raises
// NullPointerException: a read gives zero, a write stores nothing.  The
// accessors of every type are one table (JNI_FIELD_TYPES) below.

#include <cstring>
#include <type_traits>

#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "jvpool.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;

// How a primitive value sits in its slot.
template <typename T> struct Value {
  static constexpr bool kWhole = sizeof(T) == 8 || std::is_floating_point_v<T>;
  static T get(JNIEnv *, const void *slot) {
    if constexpr (kWhole) {
      T value;
      std::memcpy(&value, slot, sizeof value);
      return value;
    } else {
      return static_cast<T>(*static_cast<const uint32 *>(slot));
    }
  }
  static void set(JNIEnv *, void *slot, T value) {
    if constexpr (kWhole) {
      std::memcpy(slot, &value, sizeof value);
    } else {
      *static_cast<int32 *>(slot) = static_cast<int32>(value);
    }
  }
};

// A reference field holds a handle; native code sees a new local
// reference.
struct Reference {
  static jobject get(JNIEnv *env, const void *slot) {
    return jni::NewLocal(env, *static_cast<HObject *const *>(slot));
  }
  static void set(JNIEnv *env, void *slot, jobject value) { *static_cast<HObject **>(slot) = jni::DeRef(env, value); }
};

FieldBlock *blockOf(jfieldID id) { return reinterpret_cast<FieldBlock *>(id); }

// The slot of an instance field, or null with NullPointerException
// pending.
void *instanceSlot(JNIEnv *env, jobject obj, jfieldID id) {
  HObject *object = jni::DeRef(env, obj);
  if (object == nullptr) {
    SignalError(EnvOf(env), "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  return static_cast<char *>(object->body) + blockOf(id)->u.offset;
}

void *staticSlot(jfieldID id) {
  FieldBlock *fb = blockOf(id);
  const char type = fb->signature[0];
  return type == 'J' || type == 'D' ? fb->u.address : &fb->u.value;
}

// The field of that identifier declared by the class (or inherited from
// its superclasses when asked).
FieldBlock *declaredField(ClassHandle *cb, uint32 id, bool supers) {
  for (ClassHandle *c = cb; c != nullptr; c = supers ? unhand_class(c)->superclass : nullptr) {
    ClassBlock *block = unhand_class(c);
    for (uint16 i = 0; i < block->fields_count; ++i)
      if (block->fields[i].ID == id) return &block->fields[i];
  }
  return nullptr;
}

// A static field may also be a constant of an interface the class
// implements: each interface of its table, in order, without its
// superclasses.
FieldBlock *interfaceConstant(ClassHandle *cb, uint32 id) {
  const auto *table = static_cast<const ImethodTable *>(unhand_class(cb)->imethodtable);
  if (table == nullptr || (unhand_class(cb)->access & ACC_INTERFACE) != 0) return nullptr;
  for (uint32 i = 0; i < table->icount; ++i)
    if (FieldBlock *fb = declaredField(table->itable[i].classdescriptor, id, false)) return fb;
  return nullptr;
}

jfieldID fieldID(JNIEnv *env, jclass clazz, const char *name, const char *sig, bool wantStatic) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return nullptr;
  ExecEnv *ee = EnvOf(env);
  const uint32 id = NameAndTypeToHash(name, sig, cb);
  if (!jni::ResolveForLookup(ee, cb)) return nullptr;
  FieldBlock *fb = declaredField(cb, id, true);
  if (fb == nullptr && wantStatic) fb = interfaceConstant(cb, id);
  if (fb == nullptr || ((fb->access & ACC_STATIC) != 0) != wantStatic) {
    SignalError(ee, "java/lang/NoSuchFieldError", name);
    return nullptr;
  }
  return reinterpret_cast<jfieldID>(fb);
}

}  // namespace

// Every field type: its name in the slot names, its C type and how its
// slot holds it.
#define JNI_FIELD_TYPES(X)           \
  X(Object, jobject, Reference)      \
  X(Boolean, jboolean, Value<jboolean>) \
  X(Byte, jbyte, Value<jbyte>)       \
  X(Char, jchar, Value<jchar>)       \
  X(Short, jshort, Value<jshort>)    \
  X(Int, jint, Value<jint>)          \
  X(Long, jlong, Value<jlong>)       \
  X(Float, jfloat, Value<jfloat>)    \
  X(Double, jdouble, Value<jdouble>)

#define JNI_FIELD_ACCESSORS(Type, ctype, Slot)                                              \
  ctype jni_Get##Type##Field(JNIEnv *env, jobject obj, jfieldID id) {                       \
    const void *slot = instanceSlot(env, obj, id);                                          \
    return slot != nullptr ? Slot::get(env, slot) : ctype{};                                \
  }                                                                                         \
  void jni_Set##Type##Field(JNIEnv *env, jobject obj, jfieldID id, ctype value) {           \
    if (void *slot = instanceSlot(env, obj, id)) Slot::set(env, slot, value);               \
  }                                                                                         \
  ctype jni_GetStatic##Type##Field(JNIEnv *env, jclass, jfieldID id) {                      \
    return Slot::get(env, staticSlot(id));                                                  \
  }                                                                                         \
  void jni_SetStatic##Type##Field(JNIEnv *env, jclass, jfieldID id, ctype value) {          \
    Slot::set(env, staticSlot(id), value);                                                  \
  }

extern "C" {

JNI_FIELD_TYPES(JNI_FIELD_ACCESSORS)

jfieldID jni_GetFieldID(JNIEnv *env, jclass clazz, const char *name, const char *sig) {
  return fieldID(env, clazz, name, sig, false);
}

jfieldID jni_GetStaticFieldID(JNIEnv *env, jclass clazz, const char *name, const char *sig) {
  return fieldID(env, clazz, name, sig, true);
}

}  // extern "C"
