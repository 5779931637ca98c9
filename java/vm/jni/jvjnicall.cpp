// jvjnicall.cpp: method IDs and the calls of Java methods from native
// code.  Every call runs a private frame whose code is one quick invoke
// and a return, so the interpreter dispatches as for a call from bytecode
// (virtual through the receiver's method table, nonvirtual, static or
// through an interface) and leaves the result on the frame's operands.
//
// The plain and V forms take boolean, byte, char, short and int arguments
// as 32-bit items and floats as doubles (narrowed); the A forms take each
// argument from its jvalue, narrowed to its type.  A pending exception is
// dropped when a call starts; a failed call returns zero with the
// exception pending.  A static method ID given to an instance call, or the
// reverse, is a panic.  The calls of every result type and form are one
// table (JNI_CALL_TYPES) below.

#include <cstring>

#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "jvsig.h"
#include "beanvm16/jvstring.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;
using jni::Panic;
using jni::PanicKind;

enum class CallKind { Virtual, Nonvirtual, Static };

// The private code and constant pool of one call.
struct CallCode {
  uint8 code[6];
  uint8 tags[2];
  cp_item pool[2];
};

void pushWide(uint32 *&top, uint64 bits) {
  std::memcpy(top, &bits, 8);
  top += 2;
}

// The arguments of a va_list: false after the panic of a bad signature.
bool pushFromList(JNIEnv *env, const char *signature, uint32 *&top, va_list args) {
  for (const char *p = signature + 1, *next; *p != ')'; p = next) {
    next = jv_SkipSignatureType(p);
    if (next == nullptr) {
      Panic(env, PanicKind::BadSignature);
      return false;
    }
    switch (*p) {
      case 'B': case 'C': case 'I': case 'S': case 'Z':
        *top++ = static_cast<uint32>(va_arg(args, int32));
        break;
      case 'F': {
        const float f = static_cast<float>(va_arg(args, double));
        std::memcpy(top++, &f, 4);
        break;
      }
      case 'J': case 'D':
        pushWide(top, va_arg(args, uint64));
        break;
      case 'L': case '[':
        *top++ = reinterpret_cast<uint32>(jni::DeRef(env, va_arg(args, jobject)));
        break;
      default:
        Panic(env, PanicKind::BadSignature);
        return false;
    }
  }
  return true;
}

// The arguments of a jvalue array, each narrowed to its type.
bool pushFromValues(JNIEnv *env, const char *signature, uint32 *&top, const jvalue *args) {
  for (const char *p = signature + 1, *next; *p != ')'; p = next, ++args) {
    next = jv_SkipSignatureType(p);
    if (next == nullptr) {
      Panic(env, PanicKind::BadSignature);
      return false;
    }
    switch (*p) {
      case 'B': *top++ = static_cast<uint32>(static_cast<int32>(args->b)); break;
      case 'Z': *top++ = args->z; break;
      case 'C': *top++ = args->c; break;
      case 'S': *top++ = static_cast<uint32>(static_cast<int32>(args->s)); break;
      case 'I': *top++ = static_cast<uint32>(args->i); break;
      case 'F': std::memcpy(top++, &args->f, 4); break;
      case 'J': case 'D': pushWide(top, static_cast<uint64>(args->j)); break;
      case 'L': case '[': *top++ = reinterpret_cast<uint32>(jni::DeRef(env, args->l)); break;
      default:
        Panic(env, PanicKind::BadSignature);
        return false;
    }
  }
  return true;
}

// Either kind of argument source.
struct Arguments {
  va_list *list;
  const jvalue *values;
  bool push(JNIEnv *env, const char *signature, uint32 *&top) const {
    return list != nullptr ? pushFromList(env, signature, top, *list) : pushFromValues(env, signature, top, values);
  }
};

ClassHandle *receiverClass(HObject *o) {
  if (ArrayTypeOfMethods(o->methods) != 0) return classJavaLangObject;
  return reinterpret_cast<const MethodTable *>(o->methods)->classdescriptor;
}

bool isSameOrSubclass(ClassHandle *cb, ClassHandle *of, ExecEnv *ee) { return cb == of || is_subclass_of(cb, of, ee); }

// The invoke instruction for the call, or 0 after a panic.
int32 opcodeFor(JNIEnv *env, HObject *target, MethodBlock *mb, CallKind kind) {
  ExecEnv *ee = EnvOf(env);
  const bool isStatic = (mb->fb.access & ACC_STATIC) != 0;
  if ((kind == CallKind::Static) != isStatic) {
    Panic(env, PanicKind::WrongMethodID);
    return 0;
  }
  if (kind == CallKind::Static) {
    if (!isSameOrSubclass(reinterpret_cast<ClassHandle *>(target), mb->fb.clazz, ee)) {
      Panic(env, PanicKind::WrongStaticClass);
      return 0;
    }
    return opc_invokestatic_quick;
  }
  ClassHandle *cb = receiverClass(target);
  if (!isSameOrSubclass(cb, mb->fb.clazz, ee)) {
    Panic(env, PanicKind::WrongMethodID);
    return 0;
  }
  if ((unhand_class(mb->fb.clazz)->access & ACC_INTERFACE) != 0) return opc_invokeinterface_quick;
  if ((mb->fb.access & ACC_PRIVATE) != 0 || mb->fb.name[0] == '<') {
    if (cb != mb->fb.clazz) {
      Panic(env, PanicKind::PrivateOutside);
      return 0;
    }
    return opc_invokenonvirtual_quick;
  }
  return kind == CallKind::Virtual ? opc_invokevirtual_quick_w : opc_invokenonvirtual_quick;
}

void buildCode(CallCode *c, MethodBlock *mb, int32 opcode) {
  c->tags[0] = 0x80;
  c->tags[1] = 0x8A;
  c->pool[0].p = c->tags;
  c->pool[1].p = mb;
  const uint8 interfaceForm[] = {opc_invokeinterface_quick, 0, 1, static_cast<uint8>(mb->args_size), 0, 177};
  const uint8 plainForm[] = {static_cast<uint8>(opcode), 0, 1, 177, 0, 0};
  std::memcpy(c->code, opcode == opc_invokeinterface_quick ? interfaceForm : plainForm, sizeof c->code);
}

// The result on the frame's operands, by the signature's result letter.
jvalue resultOf(JNIEnv *env, const JavaFrame *frame, const char *signature) {
  jvalue v{};
  const uint32 *top = frame->stackTop;
  switch (std::strchr(signature, ')')[1]) {
    case 'B': case 'Z': v.b = static_cast<jbyte>(top[-1]); break;
    case 'C': case 'S': v.c = static_cast<jchar>(top[-1]); break;
    case 'I': case 'F': v.i = static_cast<jint>(top[-1]); break;
    case 'J': case 'D': std::memcpy(&v.j, top - 2, 8); break;
    case 'L': case '[': v.l = jni::NewLocal(env, reinterpret_cast<HObject *>(top[-1])); break;
    default: break;
  }
  return v;
}

// The common invoker of every call.
jvalue invokeMethod(JNIEnv *env, jobject target, jmethodID methodID, const Arguments &args, CallKind kind) {
  ExecEnv *ee = EnvOf(env);
  auto *mb = reinterpret_cast<MethodBlock *>(methodID);
  HObject *handle = kind == CallKind::Static ? jni::DecodeClass(env, target) : jni::DeRef(env, target);
  if (handle == nullptr) {
    if (kind != CallKind::Static) Panic(env, PanicKind::NullReceiver);
    return jvalue{};
  }
  const int32 opcode = opcodeFor(env, handle, mb, kind);
  if (opcode == 0) return jvalue{};
  const int32 words = mb->args_size < 2 ? 2 : mb->args_size;
  JavaStack *segment = nullptr;
  JavaFrame *frame = PlaceCallInFrame(ee, words, &segment, "cannot allocate more Java stack segments");
  if (frame == nullptr) return jvalue{};
  CallCode code;
  buildCode(&code, mb, opcode);
  *frame = JavaFrame{};
  frame->prev = ee->currentFrame;
  frame->segment = segment;
  frame->stackTop = frame->operands;
  frame->returnPc = code.code;
  frame->lastPc = code.code;
  uint32 *top = frame->operands;
  if (kind != CallKind::Static) *top++ = reinterpret_cast<uint32>(handle);
  if (!args.push(env, mb->fb.signature, top)) return jvalue{};
  frame->stackTop = top;
  frame->constantPool = code.pool;
  ee->exceptionKind = 0;
  JavaFrame *caller = ee->currentFrame;
  ee->currentFrame = frame;
  jvalue result{};
  if (ExecuteJava(code.code, ee)) result = resultOf(env, frame, mb->fb.signature);
  ee->currentFrame = caller;
  return result;
}

jmethodID methodID(JNIEnv *env, jclass clazz, const char *name, const char *sig, bool wantStatic) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return nullptr;
  MethodBlock *mb = jni::GetMethodBlock(EnvOf(env), cb, name, sig, true);
  if (mb == nullptr) return nullptr;
  if (((mb->fb.access & ACC_STATIC) != 0) != wantStatic) {
    SignalError(EnvOf(env), "java/lang/NoSuchMethodError", name);
    return nullptr;
  }
  return reinterpret_cast<jmethodID>(mb);
}

jobject newObject(JNIEnv *env, jclass clazz, jmethodID methodID, const Arguments &args) {
  const jobject object = jni_DirectTable.AllocObject(env, clazz);
  if (object == 0) return 0;
  if (std::strcmp(reinterpret_cast<MethodBlock *>(methodID)->fb.name, "<init>") != 0) {
    Panic(env, PanicKind::NotAConstructor);
    return 0;
  }
  invokeMethod(env, object, methodID, args, CallKind::Nonvirtual);
  return EnvOf(env)->exceptionKind > 0 ? 0 : object;
}

// A call whose arguments come from a va_list (read through a copy).
jvalue invokeWithList(JNIEnv *env, jobject target, jmethodID id, va_list args, CallKind kind) {
  va_list copy;
  va_copy(copy, args);
  const jvalue v = invokeMethod(env, target, id, Arguments{&copy, nullptr}, kind);
  va_end(copy);
  return v;
}

template <typename T> T as(const jvalue &v);
template <> jboolean as<jboolean>(const jvalue &v) { return v.z; }
template <> jbyte as<jbyte>(const jvalue &v) { return v.b; }
template <> jchar as<jchar>(const jvalue &v) { return v.c; }
template <> jshort as<jshort>(const jvalue &v) { return v.s; }
template <> jint as<jint>(const jvalue &v) { return v.i; }  // also a jobject's reference
template <> jlong as<jlong>(const jvalue &v) { return v.j; }
template <> jfloat as<jfloat>(const jvalue &v) { return v.f; }
template <> jdouble as<jdouble>(const jvalue &v) { return v.d; }
template <> void as<void>(const jvalue &) {}

}  // namespace

namespace jni {

bool ResolveForLookup(ExecEnv *ee, ClassHandle *cb) {
  if ((unhand_class(cb)->flags & CCF_Verified) != 0) return true;
  const char *message = nullptr;
  const char *error = ResolveClass(cb, &message);
  if (error == nullptr) return true;
  SignalError(ee, error, message);
  return false;
}

MethodBlock *GetMethodBlock(ExecEnv *ee, ClassHandle *cb, const char *name, const char *sig, bool supers) {
  if (!ResolveForLookup(ee, cb)) return nullptr;
  for (ClassHandle *c = cb; c != nullptr; c = supers ? unhand_class(c)->superclass : nullptr) {
    ClassBlock *block = unhand_class(c);
    for (uint16 i = 0; i < block->methods_count; ++i) {
      MethodBlock *mb = &block->methods[i];
      if (std::strcmp(mb->fb.name, name) == 0 && std::strcmp(mb->fb.signature, sig) == 0) return mb;
    }
  }
  SignalError(ee, "java/lang/NoSuchMethodError", name);
  return nullptr;
}

}  // namespace jni

// Every result type of the calls.
#define JNI_CALL_TYPES(X) \
  X(Object, jobject)      \
  X(Boolean, jboolean)    \
  X(Byte, jbyte)          \
  X(Char, jchar)          \
  X(Short, jshort)        \
  X(Int, jint)            \
  X(Long, jlong)          \
  X(Float, jfloat)        \
  X(Double, jdouble)      \
  X(Void, void)

// The V and A forms of the three kinds for one result type (the plain
// forms are the generated tables').
#define JNI_CALLS(Type, ctype)                                                                                   \
  ctype jni_Call##Type##MethodV(JNIEnv *env, jobject obj, jmethodID id, va_list args) {                        \
    return as<ctype>(invokeWithList(env, obj, id, args, CallKind::Virtual));                        \
  }                                                                                                              \
  ctype jni_Call##Type##MethodA(JNIEnv *env, jobject obj, jmethodID id, const jvalue *args) {                  \
    return as<ctype>(invokeMethod(env, obj, id, Arguments{nullptr, args}, CallKind::Virtual));                 \
  }                                                                                                              \
  ctype jni_CallNonvirtual##Type##MethodV(JNIEnv *env, jobject obj, jclass, jmethodID id, va_list args) {      \
    return as<ctype>(invokeWithList(env, obj, id, args, CallKind::Nonvirtual));                     \
  }                                                                                                              \
  ctype jni_CallNonvirtual##Type##MethodA(JNIEnv *env, jobject obj, jclass, jmethodID id, const jvalue *args) { \
    return as<ctype>(invokeMethod(env, obj, id, Arguments{nullptr, args}, CallKind::Nonvirtual));              \
  }                                                                                                              \
  ctype jni_CallStatic##Type##MethodV(JNIEnv *env, jclass clazz, jmethodID id, va_list args) {                 \
    return as<ctype>(invokeWithList(env, clazz, id, args, CallKind::Static));                       \
  }                                                                                                              \
  ctype jni_CallStatic##Type##MethodA(JNIEnv *env, jclass clazz, jmethodID id, const jvalue *args) {           \
    return as<ctype>(invokeMethod(env, clazz, id, Arguments{nullptr, args}, CallKind::Static));                \
  }

extern "C" {

jobject jni_NewObject(JNIEnv *env, jclass clazz, jmethodID methodID, ...);

JNI_CALL_TYPES(JNI_CALLS)

jmethodID jni_GetMethodID(JNIEnv *env, jclass clazz, const char *name, const char *sig) {
  return methodID(env, clazz, name, sig, false);
}

jmethodID jni_GetStaticMethodID(JNIEnv *env, jclass clazz, const char *name, const char *sig) {
  return methodID(env, clazz, name, sig, true);
}

jobject jni_NewObjectV(JNIEnv *env, jclass clazz, jmethodID methodID, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const jobject object = newObject(env, clazz, methodID, Arguments{&copy, nullptr});
  va_end(copy);
  return object;
}

jobject jni_NewObjectA(JNIEnv *env, jclass clazz, jmethodID methodID, const jvalue *args) {
  return newObject(env, clazz, methodID, Arguments{nullptr, args});
}

// The exception of the class with the message (none for null).
jint jni_ThrowNew(JNIEnv *env, jclass clazz, const char *message) {
  const jmethodID init = jni_GetMethodID(env, clazz, "<init>", "(Ljava/lang/String;)V");
  if (init == nullptr) return -1;
  jobject text = 0;
  if (message != nullptr) {
    text = jni::NewLocal(env, reinterpret_cast<HObject *>(makeJavaStringUTF(message)));
    if (text == 0) return -1;
  }
  const jobject object = jni_NewObject(env, clazz, init, text);
  const jint result = object != 0 ? jni_DirectTable.Throw(env, object) : -1;
  jni_DirectTable.DeleteLocalRef(env, text);
  jni_DirectTable.DeleteLocalRef(env, object);
  return result;
}

}  // extern "C"
