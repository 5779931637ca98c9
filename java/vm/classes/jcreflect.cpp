// jcreflect.cpp: the natives of java.lang.reflect.Field, Method and
// Constructor and the member workers of Class's reflection natives (see
// classes/jcreflect.h).  The classes Field, Method and Constructor are
// found once and kept; every other piece of state lives in the objects.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "jvsig.h"
#include "classes/jcshared.h"

namespace {

constexpr int32 kModifierBits = 0x0FFF;
// A class name copied out of a signature stays below this.
constexpr size_t kSignatureNameLimit = 260;

// The bodies of the reflection objects, in the order of the Java fields.
struct FieldBody {
  ClassHandle *clazz;
  int32 slot;
  Hjava_lang_String *name;
  ClassHandle *type;
};
struct MethodBody {
  ClassHandle *clazz;
  int32 slot;
  Hjava_lang_String *name;
  ClassHandle *returnType;
  HArray *parameterTypes;
  HArray *exceptionTypes;
};
struct ConstructorBody {
  ClassHandle *clazz;
  int32 slot;
  HArray *parameterTypes;
  HArray *exceptionTypes;
};
// Throwable's two fields, then the exception the invoked method threw.
struct InvocationTargetBody {
  HObject *backtrace;
  HObject *detailMessage;
  HObject *target;
};

template <typename Body>
Body *bodyOf(HObject *object) {
  return static_cast<Body *>(object->body);
}

enum ReflectClass { kField, kMethod, kConstructor };

// The class of Field, Method or Constructor, found once; null with
// NoClassDefFoundError pending when the library has none.
ClassHandle *reflectClass(ReflectClass which) {
  static constexpr const char *kNames[] = {"java/lang/reflect/Field", "java/lang/reflect/Method",
                                           "java/lang/reflect/Constructor"};
  static ClassHandle *found[3];
  if (found[which] == nullptr) {
    ExecEnv *ee = EE();
    found[which] = FindStickySystemClass(ee, kNames[which], PR_TRUE);
    if (found[which] == nullptr && !exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", kNames[which]);
  }
  return found[which];
}

bool isInterface(ClassHandle *cb) { return (unhand_class(cb)->access & ACC_INTERFACE) != 0; }
bool isPublic(int32 access) { return (access & ACC_PUBLIC) != 0; }
bool isStatic(int32 access) { return (access & ACC_STATIC) != 0; }
bool isSpecialName(const char *name) { return name[0] == '<'; }
bool isConstructor(const MethodBlock *mb) { return strcmp(mb->fb.name, "<init>") == 0; }

// The class resolved, so its fields, tables and initialiser are ready;
// false with the error raised.
bool prepared(ClassHandle *cb) {
  if ((unhand_class(cb)->flags & CCF_Verified) != 0) return true;
  const char *message = nullptr;
  return !jc::RaisedLinkError(ResolveClass(cb, &message), message);
}

template <typename T>
T &elementOf(HArray *array, int32 index) {
  return *static_cast<T *>(ArrayElementAddress(array, index));
}

int32 lengthOf(HArray *array) { return array != nullptr ? ArrayLength(array) : 0; }

// A new reference array of `count` elements of `element`; null with
// OutOfMemoryError pending.
HArray *newReferenceArray(ClassHandle *element, int32 count) {
  HArray *array = ArrayAlloc(T_CLASS, count);
  if (array == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  *ArrayElementClassSlot(array) = element;
  return array;
}

HObject *newObjectOf(ClassHandle *cb) {
  HObject *object = ObjectAlloc(cb);
  if (object == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  memset(object->body, 0, unhand_class(cb)->instance_size);
  return object;
}

// ---- signatures

ClassHandle *primitiveOfLetter(char letter) {
  static constexpr struct {
    char letter;
    const char *name;
  } kPrimitives[] = {{'B', "byte"}, {'C', "char"}, {'D', "double"}, {'F', "float"},  {'I', "int"},
                     {'J', "long"}, {'S', "short"}, {'V', "void"},  {'Z', "boolean"}};
  for (const auto &p : kPrimitives)
    if (p.letter == letter) return FindPrimitiveClass(p.name);
  return nullptr;
}

// The parameter count of a method signature.
int32 parameterCount(const char *signature) {
  int32 count = 0;
  for (const char *p = signature + 1; p != nullptr && *p != ')' && *p != '\0'; p = jv_SkipSignatureType(p)) ++count;
  return count;
}

// The parameter classes of a method signature as a Class array; null
// with the exception pending.
HArray *parameterClasses(const char *signature, ClassHandle *from) {
  HArray *types = newReferenceArray(classJavaLangClass, parameterCount(signature));
  if (types == nullptr) return nullptr;
  const char *p = signature + 1;
  for (int32 i = 0; i < ArrayLength(types); ++i) {
    ClassHandle *type = SignatureToClass(p, from, &p);
    if (type == nullptr) return nullptr;
    elementOf<ClassHandle *>(types, i) = type;
  }
  return types;
}

ClassHandle *returnClass(const char *signature, ClassHandle *from) {
  const char *close = strchr(signature, ')');
  return SignatureToClass(close != nullptr ? close + 1 : signature, from, nullptr);
}

// Whether the method's parameter classes are exactly `types`; false with
// the exception pending when one could not be found.
bool parametersAre(const MethodBlock *mb, HArray *types, bool *failed) {
  const char *p = mb->fb.signature + 1;
  if (parameterCount(mb->fb.signature) != lengthOf(types)) return false;
  for (int32 i = 0; i < lengthOf(types); ++i) {
    ClassHandle *type = SignatureToClass(p, mb->fb.clazz, &p);
    if (type == nullptr) {
      *failed = true;
      return false;
    }
    if (type != elementOf<ClassHandle *>(types, i)) return false;
  }
  return true;
}

// ---- member lists, in the order of the arrays the workers return

// The interfaces of the class's interface table, last first.
std::vector<ClassHandle *> interfacesLastFirst(ClassHandle *cb) {
  std::vector<ClassHandle *> interfaces;
  const auto *table = static_cast<const ImethodTable *>(unhand_class(cb)->imethodtable);
  for (uint32 i = table != nullptr ? table->icount : 0; i-- > 0;) interfaces.push_back(table->itable[i].classdescriptor);
  return interfaces;
}

void appendDeclaredFields(ClassHandle *cb, std::vector<FieldBlock *> *fields) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->fields_count; ++i) fields->push_back(&c->fields[i]);
}

// The fields of the member set; false with the exception pending.
bool fieldsOf(ClassHandle *cb, int32 which, std::vector<FieldBlock *> *fields) {
  if (which == MEMBER_DECLARED) {
    appendDeclaredFields(cb, fields);
    return true;
  }
  for (ClassHandle *iface : interfacesLastFirst(cb)) appendDeclaredFields(iface, fields);
  if (isInterface(cb)) return true;
  FieldBlock **all = GetAllFieldsTable(cb);
  if (all == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return false;
  }
  for (uint16 i = 0; i < unhand_class(cb)->all_fields_count; ++i)
    if (isPublic(all[i]->access)) fields->push_back(all[i]);
  return true;
}

void appendDeclaredMethods(ClassHandle *cb, std::vector<MethodBlock *> *methods, bool staticPublicOnly) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (isSpecialName(mb->fb.name)) continue;
    if (staticPublicOnly && !(isStatic(mb->fb.access) && isPublic(mb->fb.access))) continue;
    methods->push_back(mb);
  }
}

// The methods of the member set: for a class's public ones, the public
// statics from its farthest superclass down to itself, then the public
// entries of its method table.
void methodsOf(ClassHandle *cb, int32 which, std::vector<MethodBlock *> *methods) {
  if (which == MEMBER_DECLARED) {
    appendDeclaredMethods(cb, methods, false);
    return;
  }
  if (isInterface(cb)) {
    for (ClassHandle *iface : interfacesLastFirst(cb)) appendDeclaredMethods(iface, methods, false);
    return;
  }
  std::vector<ClassHandle *> chain;
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass) chain.push_back(k);
  for (auto k = chain.rbegin(); k != chain.rend(); ++k) appendDeclaredMethods(*k, methods, true);
  const ClassBlock *c = unhand_class(cb);
  const auto *table = static_cast<const MethodTable *>(c->methodtable);
  if (table == nullptr) return;
  for (uint16 s = 1; s < c->methodtable_size; ++s) {
    MethodBlock *mb = table->methods[s];
    if (mb != nullptr && isPublic(mb->fb.access) && !isSpecialName(mb->fb.name)) methods->push_back(mb);
  }
}

std::vector<MethodBlock *> constructorsOf(ClassHandle *cb, int32 which) {
  std::vector<MethodBlock *> constructors;
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (isConstructor(mb) && (which != MEMBER_PUBLIC || isPublic(mb->fb.access))) constructors.push_back(mb);
  }
  return constructors;
}

bool hasNoConstructors(ClassHandle *cb) { return jc::IsPrimitiveClass(cb) || isInterface(cb) || jc::IsArrayClass(cb); }

bool isMemberSet(int32 which) { return which == MEMBER_PUBLIC || which == MEMBER_DECLARED; }

// True, with InternalError (the message) raised, for an unknown set.
bool refusedAsMemberSet(int32 which, const char *message) {
  if (isMemberSet(which)) return false;
  SignalError(nullptr, "java/lang/InternalError", message);
  return true;
}

// The members of a set, after the class is prepared: none for an unknown
// set, and no fields for primitive and array classes, no methods for
// primitive ones, no constructors for those and interfaces.  False with
// the exception pending.
bool listFields(ClassHandle *cb, int32 which, std::vector<FieldBlock *> *fields) {
  if (!isMemberSet(which) || jc::IsPrimitiveClass(cb) || jc::IsArrayClass(cb)) return true;
  return prepared(cb) && fieldsOf(cb, which, fields);
}

bool listMethods(ClassHandle *cb, int32 which, std::vector<MethodBlock *> *methods) {
  if (!isMemberSet(which) || jc::IsPrimitiveClass(cb)) return true;
  if (!prepared(cb)) return false;
  methodsOf(cb, which, methods);
  return true;
}

bool listConstructors(ClassHandle *cb, int32 which, std::vector<MethodBlock *> *constructors) {
  if (hasNoConstructors(cb)) return true;
  if (!prepared(cb)) return false;
  *constructors = constructorsOf(cb, which);
  return true;
}

// ---- reflection objects

// A new, empty Field, Method or Constructor; null with the exception
// pending.
HObject *newReflectObject(ReflectClass kind) {
  ClassHandle *cb = reflectClass(kind);
  return cb != nullptr ? newObjectOf(cb) : nullptr;
}

HObject *newField(FieldBlock *fb) {
  HObject *field = newReflectObject(kField);
  if (field == nullptr) return nullptr;
  FieldBody *body = bodyOf<FieldBody>(field);
  body->clazz = fb->clazz;
  body->slot = static_cast<int32>(fb - unhand_class(fb->clazz)->fields);
  body->name = makeJavaStringUTF(fb->name);
  if (body->name == nullptr) return nullptr;
  body->type = SignatureToClass(fb->signature, fb->clazz, nullptr);
  return body->type != nullptr ? field : nullptr;
}

// The parameter and (always no) exception classes of a method or
// constructor; false with the exception pending.
bool typesOfCallable(const MethodBlock *mb, HArray **parameterTypes, HArray **exceptionTypes) {
  *parameterTypes = parameterClasses(mb->fb.signature, mb->fb.clazz);
  if (*parameterTypes == nullptr) return false;
  *exceptionTypes = newReferenceArray(classJavaLangClass, 0);
  return *exceptionTypes != nullptr;
}

int32 slotOfMethod(MethodBlock *mb) { return static_cast<int32>(mb - unhand_class(mb->fb.clazz)->methods); }

HObject *newMethod(MethodBlock *mb) {
  HObject *method = newReflectObject(kMethod);
  if (method == nullptr) return nullptr;
  MethodBody *body = bodyOf<MethodBody>(method);
  body->clazz = mb->fb.clazz;
  body->slot = slotOfMethod(mb);
  body->name = makeJavaStringUTF(mb->fb.name);
  if (body->name == nullptr || !typesOfCallable(mb, &body->parameterTypes, &body->exceptionTypes)) return nullptr;
  body->returnType = returnClass(mb->fb.signature, mb->fb.clazz);
  return body->returnType != nullptr ? method : nullptr;
}

HObject *newConstructor(MethodBlock *mb) {
  HObject *constructor = newReflectObject(kConstructor);
  if (constructor == nullptr) return nullptr;
  ConstructorBody *body = bodyOf<ConstructorBody>(constructor);
  body->clazz = mb->fb.clazz;
  body->slot = slotOfMethod(mb);
  return typesOfCallable(mb, &body->parameterTypes, &body->exceptionTypes) ? constructor : nullptr;
}

// An array of one new reflection object per member; null with the
// exception pending (never a partly filled array).
template <typename Member>
HArray *arrayOfMembers(ReflectClass kind, const std::vector<Member *> &members, HObject *(*make)(Member *)) {
  ClassHandle *element = reflectClass(kind);
  if (element == nullptr) return nullptr;
  HArray *array = newReferenceArray(element, static_cast<int32>(members.size()));
  if (array == nullptr) return nullptr;
  for (size_t i = members.size(); i-- > 0;) {
    HObject *object = make(members[i]);
    if (object == nullptr) return nullptr;
    elementOf<HObject *>(array, static_cast<int32>(i)) = object;
  }
  return array;
}

// The last method of the list (the first the walk meets) with that name
// (any, for null) and exactly those parameter classes; null, with
// NoSuchMethodException pending unless a parameter class failed first.
MethodBlock *matchingMethod(const std::vector<MethodBlock *> &methods, const char *name, HArray *types) {
  bool failed = false;
  for (size_t i = methods.size(); i-- > 0 && !failed;) {
    MethodBlock *mb = methods[i];
    if (name != nullptr && strcmp(mb->fb.name, name) != 0) continue;
    if (parametersAre(mb, types, &failed)) return mb;
  }
  if (!failed) SignalError(nullptr, "java/lang/NoSuchMethodException", nullptr);
  return nullptr;
}

// ---- access

ClassHandle *callerClass(ExecEnv *ee) {
  for (JavaFrame *frame = ee->currentFrame; frame != nullptr; frame = frame->prev)
    if (frame->method != nullptr) return frame->method->fb.clazz;
  return nullptr;
}

// Whether the calling Java code may use the member; IllegalAccessException
// (the declaring class's name) raised when not.
bool mayReach(ExecEnv *ee, ClassHandle *declaring, int32 access, ClassHandle *target) {
  if (isPublic(unhand_class(declaring)->access) && isPublic(access)) return true;
  ClassHandle *caller = callerClass(ee);
  if (caller == nullptr || caller == declaring) return true;
  bool allowed = VerifyClassAccess(caller, declaring, PR_FALSE) && VerifyFieldAccess(caller, declaring, access, PR_FALSE);
  if (allowed && (access & ACC_PROTECTED) != 0)
    allowed = target == caller || IsSamePackage(caller, declaring) || is_subclass_of(target, caller, ee);
  if (!allowed) SignalError(ee, "java/lang/IllegalAccessException", unhand_class(declaring)->name);
  return allowed;
}

// Whether `obj` may be the receiver of a member of `declaring`; the
// exception raised when not.
bool isReceiverOf(HObject *obj, ClassHandle *declaring, ExecEnv *ee) {
  if (jc::RefusedAsNull(obj)) return false;
  if (is_instance_of(obj, declaring, ee)) return true;
  SignalError(ee, "java/lang/IllegalArgumentException", "object is not an instance of declaring class");
  return false;
}

// ---- field access

// Where a Field's value lives, and its type.
struct FieldPlace {
  FieldBlock *fb;
  void *address;
  int32 typeCode;
};

// The field's storage, checked for receiver and access; false when there
// is nothing to read (an unresolved class or a bad slot: nothing raised)
// or with the exception pending.
bool placeOf(HObject *self, HObject *obj, FieldPlace *place) {
  const FieldBody *body = bodyOf<FieldBody>(self);
  ClassBlock *c = unhand_class(body->clazz);
  if ((c->flags & CCF_Verified) == 0 || body->slot < 0 || body->slot >= c->fields_count) return false;
  FieldBlock *fb = &c->fields[body->slot];
  ExecEnv *ee = EE();
  place->fb = fb;
  place->typeCode = jc::TypeCodeOfSignature(fb->signature);
  ClassHandle *target = body->clazz;
  if (isStatic(fb->access)) {
    place->address = jc::IsTwoWords(place->typeCode) ? fb->u.address : &fb->u.value;
  } else {
    if (!isReceiverOf(obj, body->clazz, ee)) return false;
    place->address = static_cast<char *>(obj->body) + fb->u.offset;
    target = jc::ClassOfObject(obj);
  }
  return mayReach(ee, body->clazz, fb->access, target);
}

JavaValue readPlace(const FieldPlace &place) {
  JavaValue value;
  value.j = 0;
  memcpy(value.words, place.address, jc::IsTwoWords(place.typeCode) ? 8 : 4);
  return value;
}

// The field's value widened to `wanted`; 0 with the exception pending.
JavaValue getAs(HObject *self, HObject *obj, int32 wanted) {
  JavaValue result;
  result.j = 0;
  FieldPlace place;
  if (!placeOf(self, obj, &place)) return result;
  if (place.typeCode == T_CLASS || !WidenPrimitive(readPlace(place), place.typeCode, wanted, &result))
    SignalError(nullptr, "java/lang/IllegalArgumentException", "field type mismatch");
  return result;
}

bool refusedAsFinal(const FieldBlock *fb) {
  if ((fb->access & ACC_FINAL) == 0) return false;
  SignalError(nullptr, "java/lang/IllegalAccessException", "field is final");
  return true;
}

// Stores a value of type `from` in the primitive field, widened to the
// field's type; the mismatch raised when there is no such widening.
void storeWidened(const FieldPlace &place, JavaValue value, int32 from) {
  JavaValue widened;
  if (place.typeCode == T_CLASS || !WidenPrimitive(value, from, place.typeCode, &widened)) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "field type mismatch");
    return;
  }
  memcpy(place.address, widened.words, jc::IsTwoWords(place.typeCode) ? 8 : 4);
}

void setAs(HObject *self, HObject *obj, JavaValue value, int32 from) {
  FieldPlace place;
  if (!placeOf(self, obj, &place) || refusedAsFinal(place.fb)) return;
  storeWidened(place, value, from);
}

// ---- calls

// The private code and pool of a reflective call: one quick invoke of
// pool entry 1, then return.
struct ReflectCallCode {
  uint8 code[4];
  uint8 tags[2];
  cp_item pool[2];
};

void buildCallCode(ReflectCallCode *c, MethodBlock *mb, bool isStaticCall) {
  c->code[0] = static_cast<uint8>(isStaticCall ? opc_invokestatic_quick : opc_invokenonvirtual_quick);
  c->code[1] = 0;
  c->code[2] = 1;
  c->code[3] = opc_return;
  c->tags[0] = CONSTANT_POOL_ENTRY_RESOLVED;
  c->tags[1] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
  c->pool[0].tags = c->tags;
  c->pool[1].p = mb;
}

// Appends the words of one argument converted to its parameter class;
// false with the exception pending.
bool convertArgument(std::vector<uint32> *words, ClassHandle *parameter, HObject *argument, ExecEnv *ee) {
  if (!jc::IsPrimitiveClass(parameter)) {
    if (!is_instance_of(argument, parameter, ee)) {
      SignalError(ee, "java/lang/IllegalArgumentException", "argument type mismatch");
      return false;
    }
    words->push_back(reinterpret_cast<uint32>(argument));
    return true;
  }
  JavaValue value, widened;
  const int32 from = UnwrapPrimitive(argument, &value);
  if (from == UNWRAP_FAILED) return false;
  const int32 to = unhand_class(parameter)->typecode;
  if (!WidenPrimitive(value, from, to, &widened)) {
    SignalError(ee, "java/lang/IllegalArgumentException", "argument type mismatch");
    return false;
  }
  words->push_back(widened.words[0]);
  if (jc::IsTwoWords(to)) words->push_back(widened.words[1]);
  return true;
}

// Raises InvocationTargetException in place of the pending exception,
// carrying it.
void wrapInTarget(ExecEnv *ee) {
  HObject *thrown = ee->exception;
  exceptionClear(ee);
  SignalError(ee, "java/lang/reflect/InvocationTargetException", nullptr);
  HObject *wrapper = ee->exception;
  if (wrapper != nullptr &&
      strcmp(unhand_class(jc::ClassOfObject(wrapper))->name, "java/lang/reflect/InvocationTargetException") == 0)
    bodyOf<InvocationTargetBody>(wrapper)->target = thrown;
}

bool argumentCountIs(HArray *parameterTypes, HArray *args) {
  if (lengthOf(parameterTypes) == lengthOf(args)) return true;
  SignalError(nullptr, "java/lang/IllegalArgumentException", "wrong number of arguments");
  return false;
}

// The method a virtual call of `mb` on `obj` runs; null with
// NoSuchMethodException pending when the object's class has none.
MethodBlock *chosenFor(HObject *obj, MethodBlock *mb) {
  if ((mb->fb.access & ACC_PRIVATE) != 0) return mb;
  ClassBlock *c = unhand_class(jc::ClassOfObject(obj));
  const auto *table = static_cast<const MethodTable *>(c->methodtable);
  int32 slot = -1;
  ClassHandle *declaring = mb->fb.clazz;
  if (isInterface(declaring)) {
    const auto *itable = static_cast<const ImethodTable *>(c->imethodtable);
    const int32 index = static_cast<int32>(mb - unhand_class(declaring)->methods);
    for (uint32 i = 0; itable != nullptr && i < itable->icount && slot < 0; ++i) {
      const ImethodEntry &entry = itable->itable[i];
      if (entry.classdescriptor == declaring && entry.offsets != nullptr) slot = entry.offsets[index];
    }
  } else {
    slot = static_cast<int32>(mb->fb.u.offset & 0xFFFF);
  }
  if (table != nullptr && slot > 0 && slot < c->methodtable_size && table->methods[slot] != nullptr)
    return table->methods[slot];
  SignalError(nullptr, "java/lang/NoSuchMethodException", nullptr);
  return nullptr;
}

// The method block a Method or Constructor names, or null.
MethodBlock *methodOfSlot(ClassHandle *cb, int32 slot) {
  ClassBlock *c = unhand_class(cb);
  return slot >= 0 && slot < c->methods_count ? &c->methods[slot] : nullptr;
}

int32 modifiersOfSlot(ClassHandle *cb, int32 slot) {
  const MethodBlock *mb = methodOfSlot(cb, slot);
  if (mb == nullptr) {
    SignalError(nullptr, "java/lang/InternalError", "getModifiers");
    return 0;
  }
  return mb->fb.access & kModifierBits;
}

// The result words a call left on the frame, wrapped by the return type.
HObject *resultOf(const uint32 *top, ClassHandle *returnType) {
  if (!jc::IsPrimitiveClass(returnType)) return reinterpret_cast<HObject *>(top[-1]);
  const int32 code = unhand_class(returnType)->typecode;
  if (code == T_VOID) return nullptr;
  JavaValue value;
  value.j = 0;
  if (jc::IsTwoWords(code)) memcpy(value.words, top - 2, 8);
  else value.words[0] = top[-1];
  return WrapPrimitive(value, code);
}

}  // namespace

ClassHandle *SignatureToClass(const char *signature, ClassHandle *from, const char **next) {
  const char letter = signature[0];
  if (letter != 'L' && letter != '[') {
    ClassHandle *primitive = primitiveOfLetter(letter);
    if (primitive == nullptr) {
      SignalError(nullptr, "java/lang/NoClassDefFoundError", signature);
      return nullptr;
    }
    if (next != nullptr) *next = signature + 1;
    return primitive;
  }
  const char *end = jv_SkipSignatureType(signature);
  if (end == nullptr) end = signature + strlen(signature);
  // An object type's name leaves out the 'L' and the ';'.
  const bool object = letter == 'L';
  std::string name = jc::Slashed(std::string(signature + (object ? 1 : 0), end - (object && end[-1] == ';' ? 1 : 0)));
  if (name.size() >= kSignatureNameLimit) {
    SignalError(nullptr, "java/lang/InternalError", "signature overflow");
    return nullptr;
  }
  if (next != nullptr) *next = end;
  ExecEnv *ee = EE();
  ClassHandle *cb = FindClassFromClass(ee, name.c_str(), PR_FALSE, from);
  if (cb == nullptr && !exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", name.c_str());
  return cb;
}

HArray *GetClassFields(ClassHandle *cb, int32 which) {
  std::vector<FieldBlock *> fields;
  if (refusedAsMemberSet(which, "reflect_fields") || !listFields(cb, which, &fields)) return nullptr;
  return arrayOfMembers(kField, fields, newField);
}

HObject *GetClassField(ClassHandle *cb, const char *name, int32 which) {
  std::vector<FieldBlock *> fields;
  if (!listFields(cb, which, &fields)) return nullptr;
  for (size_t i = fields.size(); i-- > 0;)
    if (strcmp(fields[i]->name, name) == 0) return newField(fields[i]);
  SignalError(nullptr, "java/lang/NoSuchFieldException", nullptr);
  return nullptr;
}

HArray *GetClassMethods(ClassHandle *cb, int32 which) {
  std::vector<MethodBlock *> methods;
  if (refusedAsMemberSet(which, "reflect_get_methods") || !listMethods(cb, which, &methods)) return nullptr;
  return arrayOfMembers(kMethod, methods, newMethod);
}

HObject *GetClassMethod(ClassHandle *cb, const char *name, HArray *types, int32 which) {
  std::vector<MethodBlock *> methods;
  MethodBlock *mb = listMethods(cb, which, &methods) ? matchingMethod(methods, name, types) : nullptr;
  return mb != nullptr ? newMethod(mb) : nullptr;
}

HArray *GetClassConstructors(ClassHandle *cb, int32 which) {
  std::vector<MethodBlock *> constructors;
  if (!listConstructors(cb, which, &constructors)) return nullptr;
  return arrayOfMembers(kConstructor, constructors, newConstructor);
}

HObject *GetClassConstructor(ClassHandle *cb, HArray *types, int32 which) {
  std::vector<MethodBlock *> constructors;
  MethodBlock *mb = listConstructors(cb, which, &constructors) ? matchingMethod(constructors, nullptr, types) : nullptr;
  return mb != nullptr ? newConstructor(mb) : nullptr;
}

HObject *ReflectedMethodOf(MethodBlock *mb) { return newMethod(mb); }

HObject *InvokeReflectedMethod(ExecEnv *ee, HObject *obj, MethodBlock *mb, int32 count, HArray *parameterTypes,
                               HArray *args, ClassHandle *returnType, bool16 isStaticCall) {
  // The arguments are converted before the frame is placed: unwrapping
  // and raising may load classes, whose initialisers run Java code in
  // frames of their own at the same place.
  std::vector<uint32> words;
  if (!isStaticCall) words.push_back(reinterpret_cast<uint32>(obj));
  for (int32 i = 0; i < count; ++i) {
    ClassHandle *parameter = elementOf<ClassHandle *>(parameterTypes, i);
    if (!convertArgument(&words, parameter, elementOf<HObject *>(args, i), ee)) return nullptr;
  }
  JavaStack *segment = nullptr;
  JavaFrame *frame = PlaceCallInFrame(ee, std::max<int32>(mb->args_size, 2), &segment, nullptr);
  if (frame == nullptr) return nullptr;
  ReflectCallCode code;
  buildCallCode(&code, mb, isStaticCall != 0);
  InitJavaFrame(ee, frame, code.pool, code.code, nullptr, nullptr, segment);
  uint32 *top = std::copy(words.begin(), words.end(), frame->operands);
  frame->stackTop = top;
  exceptionClear(ee);
  JavaFrame *caller = ee->currentFrame;
  ee->currentFrame = frame;
  const bool returned = ExecuteJava(code.code, ee) != 0 && !exceptionOccurred(ee);
  ee->currentFrame = caller;
  if (!returned) {
    wrapInTarget(ee);
    return nullptr;
  }
  return resultOf(frame->stackTop, returnType);
}

int32 java_lang_reflect_Field_getModifiers(HObject *self) {
  const FieldBody *body = bodyOf<FieldBody>(self);
  const ClassBlock *c = unhand_class(body->clazz);
  if (body->slot < 0 || body->slot >= c->fields_count) return 0;
  return c->fields[body->slot].access & kModifierBits;
}

HObject *java_lang_reflect_Field_get(HObject *self, HObject *obj) {
  FieldPlace place;
  if (!placeOf(self, obj, &place)) return nullptr;
  if (place.typeCode == T_CLASS) return *static_cast<HObject **>(place.address);
  return WrapPrimitive(readPlace(place), place.typeCode);
}

int32 java_lang_reflect_Field_getBoolean(HObject *self, HObject *obj) { return getAs(self, obj, T_BOOLEAN).i; }
int32 java_lang_reflect_Field_getByte(HObject *self, HObject *obj) { return getAs(self, obj, T_BYTE).i; }
int32 java_lang_reflect_Field_getChar(HObject *self, HObject *obj) { return getAs(self, obj, T_CHAR).i; }
int32 java_lang_reflect_Field_getShort(HObject *self, HObject *obj) { return getAs(self, obj, T_SHORT).i; }
int32 java_lang_reflect_Field_getInt(HObject *self, HObject *obj) { return getAs(self, obj, T_INT).i; }
int64 java_lang_reflect_Field_getLong(HObject *self, HObject *obj) { return getAs(self, obj, T_LONG).j; }
float java_lang_reflect_Field_getFloat(HObject *self, HObject *obj) { return getAs(self, obj, T_FLOAT).f; }
double java_lang_reflect_Field_getDouble(HObject *self, HObject *obj) { return getAs(self, obj, T_DOUBLE).d; }

void java_lang_reflect_Field_set(HObject *self, HObject *obj, HObject *value) {
  FieldPlace place;
  if (!placeOf(self, obj, &place) || refusedAsFinal(place.fb)) return;
  if (place.typeCode != T_CLASS) {
    JavaValue unwrapped;
    const int32 from = UnwrapPrimitive(value, &unwrapped);
    if (from != UNWRAP_FAILED) storeWidened(place, unwrapped, from);
    return;
  }
  ClassHandle *type = bodyOf<FieldBody>(self)->type;
  if (!is_instance_of(value, type, EE())) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "field type mismatch");
    return;
  }
  *static_cast<HObject **>(place.address) = value;
}

void java_lang_reflect_Field_setBoolean(HObject *self, HObject *obj, int32 value) {
  setAs(self, obj, jc::WordValue(value & 0xFF), T_BOOLEAN);
}
void java_lang_reflect_Field_setByte(HObject *self, HObject *obj, int32 value) {
  setAs(self, obj, jc::WordValue(static_cast<int8>(value)), T_BYTE);
}
void java_lang_reflect_Field_setChar(HObject *self, HObject *obj, int32 value) {
  setAs(self, obj, jc::WordValue(value & 0xFFFF), T_CHAR);
}
void java_lang_reflect_Field_setShort(HObject *self, HObject *obj, int32 value) {
  setAs(self, obj, jc::WordValue(static_cast<int16>(value)), T_SHORT);
}
void java_lang_reflect_Field_setInt(HObject *self, HObject *obj, int32 value) {
  setAs(self, obj, jc::WordValue(value), T_INT);
}
void java_lang_reflect_Field_setLong(HObject *self, HObject *obj, int64 value) {
  JavaValue v;
  v.j = value;
  setAs(self, obj, v, T_LONG);
}
void java_lang_reflect_Field_setFloat(HObject *self, HObject *obj, float value) {
  JavaValue v;
  v.j = 0;
  v.f = value;
  setAs(self, obj, v, T_FLOAT);
}
void java_lang_reflect_Field_setDouble(HObject *self, HObject *obj, double value) {
  JavaValue v;
  v.d = value;
  setAs(self, obj, v, T_DOUBLE);
}

int32 java_lang_reflect_Method_getModifiers(HObject *self) {
  const MethodBody *body = bodyOf<MethodBody>(self);
  return modifiersOfSlot(body->clazz, body->slot);
}

HObject *java_lang_reflect_Method_invoke(HObject *self, HObject *obj, HArray *args) {
  const MethodBody *body = bodyOf<MethodBody>(self);
  MethodBlock *mb = methodOfSlot(body->clazz, body->slot);
  if (mb == nullptr) {
    SignalError(nullptr, "java/lang/InternalError", "invoke");
    return nullptr;
  }
  ExecEnv *ee = EE();
  const bool staticCall = isStatic(mb->fb.access);
  MethodBlock *called = mb;
  ClassHandle *target = body->clazz;
  if (!staticCall) {
    if (!isReceiverOf(obj, body->clazz, ee)) return nullptr;
    called = chosenFor(obj, mb);
    if (called == nullptr) return nullptr;
    target = jc::ClassOfObject(obj);
  }
  if (!mayReach(ee, body->clazz, mb->fb.access, target) || !argumentCountIs(body->parameterTypes, args)) return nullptr;
  return InvokeReflectedMethod(ee, staticCall ? nullptr : obj, called, lengthOf(args), body->parameterTypes, args,
                               body->returnType, staticCall ? PR_TRUE : PR_FALSE);
}

int32 java_lang_reflect_Constructor_getModifiers(HObject *self) {
  const ConstructorBody *body = bodyOf<ConstructorBody>(self);
  return modifiersOfSlot(body->clazz, body->slot);
}

HObject *java_lang_reflect_Constructor_newInstance(HObject *self, HArray *args) {
  const ConstructorBody *body = bodyOf<ConstructorBody>(self);
  MethodBlock *mb = methodOfSlot(body->clazz, body->slot);
  if (mb == nullptr) {
    SignalError(nullptr, "java/lang/InternalError", "newInstance");
    return nullptr;
  }
  ClassBlock *c = unhand_class(body->clazz);
  if ((c->access & (ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
    SignalError(nullptr, "java/lang/InstantiationException", c->name);
    return nullptr;
  }
  ExecEnv *ee = EE();
  if (!mayReach(ee, body->clazz, mb->fb.access, body->clazz)) return nullptr;
  HObject *object = newobject(body->clazz, nullptr, ee);
  if (object == nullptr || !argumentCountIs(body->parameterTypes, args)) return nullptr;
  InvokeReflectedMethod(ee, object, mb, lengthOf(args), body->parameterTypes, args, primitiveOfLetter('V'), PR_FALSE);
  return exceptionOccurred(ee) ? nullptr : object;
}
