// jcclass.cpp: the natives of java.lang.Class that describe a class and
// find one by name (see classes/jcclass.h).
#include "classes/jcclass.h"

#include <string.h>

#include <string>

#include "classes/jcobject.h"
#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "jvcheck.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jvutf.h"
#include "classes/jcshared.h"

namespace {

// A class's flag that only tells invokespecial how to select.
constexpr uint16 kAccSuper = 0x0020;
// Keeps the low twelve access bits, so that anything held above them does not reach Java as a
// modifier.
constexpr uint16 kModifierBits = 0x0FFF;


// What every array may be stored as.
bool holdsAnyArray(ClassHandle *cb) {
  return cb == classJavaLangObject || cb == interfaceJavaLangCloneable || cb == interfaceJavaIoSerializable;
}

// An array class: its dimensions, element type code and, for references,
// the innermost element class.
struct ArrayShape {
  // The base is null when the innermost elements are primitive.
  int32 depth, type;
  ClassHandle *base;
};

ArrayShape shapeOf(ClassHandle *arrayClass) {
  // An array class keeps its shape in its constant pool: entry 1 the depth, entry 2 the element
  // type, entry 3 the class. Entry 3 is read only for references. int[][] gives depth 2, T_INT and
  // null; String[] gives depth 1, T_CLASS and String.
  const cp_item *pool = unhand_class(arrayClass)->constantpool;
  return {pool[1].i, pool[2].i, pool[2].i == T_CLASS ? pool[3].clazz : nullptr};
}

bool arrayAssignable(ClassHandle *from, ClassHandle *to, ExecEnv *ee) {
  if (!jc::IsArrayClass(to)) return holdsAnyArray(to);
  const ArrayShape have = shapeOf(from), want = shapeOf(to);
  // With fewer dimensions wanted, the target's elements must accept whole arrays. int[][] goes to
  // Object[], since each int[] is an Object, but not to int[], whose base is null.
  if (want.depth < have.depth) return want.base != nullptr && holdsAnyArray(want.base);
  // A deeper target never fits, and primitive element types must be identical: int[] does not go
  // to long[], although an int widens to a long.
  if (want.depth != have.depth || want.type != have.type) return false;
  // At equal depth and type, primitive arrays already match. For references the innermost classes
  // decide, so String[] goes to Object[].
  return want.type != T_CLASS || want.base == have.base || is_subclass_of(have.base, want.base, ee);
}

}  // namespace

bool16 IsAssignableClass(ClassHandle *from, ClassHandle *to, ExecEnv *ee) {
  // Identity comes first because it is the only way a primitive class passes: int goes to int,
  // while the next line refuses every other pairing with a primitive.
  if (from == to) return PR_TRUE;
  if (jc::IsPrimitiveClass(from) || jc::IsPrimitiveClass(to)) return PR_FALSE;
  if (jc::IsArrayClass(from)) return arrayAssignable(from, to, ee) ? PR_TRUE : PR_FALSE;
  // From here on the source is not an array, and no such class, Object included, can be stored as
  // one.
  if (jc::IsArrayClass(to)) return PR_FALSE;
  return is_subclass_of(from, to, ee);
}

ClassHandle *java_lang_Class_forName(void *, Hjava_lang_String *name) {
  if (jc::RefusedAsNull(name)) return nullptr;
  // The name as given is kept for the exception messages; the slashed form is used only for the
  // lookup.
  const std::string given = jc::Utf8Of(name);
  std::string slashed;
  if (!jc::SlashedNameOf(name, &slashed)) {
    SignalError(nullptr, "java/lang/ClassNotFoundException", given.c_str());
    return nullptr;
  }
  // A slash in the given name is refused outright. Without this test "java/lang/String" would pass
  // through unchanged and be found as if it were the dotted name.
  if (given.find('/') != std::string::npos || !IsLegalClassName(slashed.c_str(), PR_TRUE)) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", given.c_str());
    return nullptr;
  }
  ExecEnv *ee = EE();
  ClassHandle *cb = FindClass(ee, slashed.c_str(), PR_TRUE);
  // An exception already raised while the class was being loaded is left in place.
  if (cb == nullptr && !exceptionOccurred(ee)) SignalError(ee, "java/lang/ClassNotFoundException", given.c_str());
  return cb;
}

HObject *java_lang_Class_newInstance(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  // A class not yet marked verified is resolved before its constructor runs. If that raises a link
  // error, no object is made.
  if ((unhand_class(self)->flags & CCF_Verified) == 0) {
    const char *message = nullptr;
    const char *error = ResolveClass(self, &message);
    if (jc::RaisedLinkError(error, message)) return nullptr;
  }
  return execute_java_constructor(EE(), nullptr, self, "()");
}

int32 java_lang_Class_isInstance(ClassHandle *self, HObject *object) {
  if (jc::RefusedAsNull(self)) return 0;
  // Null is an instance of nothing, and no object is an instance of a primitive class. Both answer
  // false without an exception.
  if (object == nullptr || jc::IsPrimitiveClass(self)) return 0;
  return is_instance_of(object, self, EE()) != 0;
}

int32 java_lang_Class_isAssignableFrom(ClassHandle *self, ClassHandle *other) {
  if (jc::RefusedAsNull(self) || jc::RefusedAsNull(other)) return 0;
  // The arguments change places: the receiver is the target.
  // Object.class.isAssignableFrom(String.class) asks whether String may be stored as Object.
  return IsAssignableClass(other, self, EE()) != 0;
}

int32 java_lang_Class_isInterface(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return 0;
  return (unhand_class(self)->access & ACC_INTERFACE) != 0;
}

int32 java_lang_Class_isArray(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return 0;
  return jc::IsArrayClass(self);
}

int32 java_lang_Class_isPrimitive(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return 0;
  return jc::IsPrimitiveClass(self);
}

Hjava_lang_String *java_lang_Class_getName(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  ClassBlock *cb = unhand_class(self);
  if (cb->classname_string == nullptr) {
    // One byte more than the name, for the terminator: "java/lang/String" has 16 characters and
    // needs 17.
    std::string dotted(strlen(cb->name) + 1, '\0');
    ClassNameToDotted(cb->name, dotted.data(), static_cast<int32>(dotted.size()));
    // If no String could be made, the field stays null and the next call tries again.
    cb->classname_string = makeJavaStringUTF(dotted.c_str());
  }
  return cb->classname_string;
}

HObject *java_lang_Class_getClassLoader(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  return unhand_class(self)->loader;
}

ClassHandle *java_lang_Class_getSuperclass(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  const ClassBlock *cb = unhand_class(self);
  // A class file names Object as the superclass of an interface, but Java expects null here, so
  // the stored superclass is hidden.
  if ((cb->access & ACC_INTERFACE) != 0 || (cb->flags & CCF_IsPrimitive) != 0) return nullptr;
  return cb->superclass;
}

HArray *java_lang_Class_getInterfaces(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  ClassBlock *cb = unhand_class(self);
  // A class that implements nothing gets an empty array, not null.
  HArray *interfaces = ArrayAlloc(T_CLASS, cb->implements_count);
  if (interfaces == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  *ArrayElementClassSlot(interfaces) = classJavaLangClass;
  ExecEnv *ee = EE();
  for (int32 i = 0; i < cb->implements_count; i++) {
    const uint32 index = cb->implements[i];
    // The constant pool entry must be resolved before its class pointer is read below. If that
    // fails, the partly filled array is dropped and null is returned.
    if (!ResolveConstantOfClass(self, index, ee, CONSTANT_KIND(CONSTANT_Class))) return nullptr;
    *static_cast<ClassHandle **>(ArrayElementAddress(interfaces, i)) = cb->constantpool[index].clazz;
  }
  return interfaces;
}

ClassHandle *java_lang_Class_getComponentType(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  const char *name = unhand_class(self)->name;
  // Dropping one bracket leaves the component's signature: "[[I" gives "[I", and
  // "[Ljava/lang/String;" gives "Ljava/lang/String;".
  return name[0] == '[' ? SignatureToClass(name + 1, self, nullptr) : nullptr;
}

int32 java_lang_Class_getModifiers(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return 0;
  // A public class with access 0x0021 answers 0x0001.
  return unhand_class(self)->access & kModifierBits & ~kAccSuper;
}

HArray *java_lang_Class_getSigners(ClassHandle *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  HArray *signers = unhand_class(self)->signers;
  if (signers == nullptr) return nullptr;
  // The caller gets a copy, so writing to it does not change the array the class holds.
  return java_lang_Object_clone(signers);
}

void java_lang_Class_setSigners(ClassHandle *self, HArray *signers) {
  if (jc::RefusedAsNull(self)) return;
  unhand_class(self)->signers = signers;
}

ClassHandle *java_lang_Class_getPrimitiveClass(void *, Hjava_lang_String *name) {
  if (jc::RefusedAsNull(name)) return nullptr;
  // Too long a name gives null with no exception raised here, unlike the member lookups below.
  if (javaStringUTFLength(name) > jc::kLongestName) return nullptr;
  return FindPrimitiveClass(jc::Utf8Of(name).c_str());
}

HArray *java_lang_Class_getFields0(ClassHandle *self, int32 which) { return GetClassFields(self, which); }

HArray *java_lang_Class_getMethods0(ClassHandle *self, int32 which) { return GetClassMethods(self, which); }

HArray *java_lang_Class_getConstructors0(ClassHandle *self, int32 which) { return GetClassConstructors(self, which); }

HObject *java_lang_Class_getField0(ClassHandle *self, Hjava_lang_String *name, int32 which) {
  if (jc::RefusedAsNull(name)) return nullptr;
  // The length is tested before the name is converted, and the answer is the exception for a field
  // that does not exist.
  if (javaStringUTFLength(name) > jc::kLongestName) {
    SignalError(nullptr, "java/lang/NoSuchFieldException", nullptr);
    return nullptr;
  }
  return GetClassField(self, jc::Utf8Of(name).c_str(), which);
}

HObject *java_lang_Class_getMethod0(ClassHandle *self, Hjava_lang_String *name, HArray *types, int32 which) {
  // Only the name is checked here; the parameter types go to GetClassMethod as they came.
  if (jc::RefusedAsNull(name)) return nullptr;
  if (javaStringUTFLength(name) > jc::kLongestName) {
    SignalError(nullptr, "java/lang/NoSuchMethodException", nullptr);
    return nullptr;
  }
  return GetClassMethod(self, jc::Utf8Of(name).c_str(), types, which);
}

HObject *java_lang_Class_getConstructor0(ClassHandle *self, HArray *types, int32 which) {
  return GetClassConstructor(self, types, which);
}
