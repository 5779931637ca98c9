// jvjrireflect.cpp: the reflection interface (environment slot 2) over
// the loaded classes: the class table, names, superclass, interfaces,
// fields (the class's and its superclasses'), methods (the class's own)
// and state flags.  Every operation takes its class through the class
// check and answers 0 or null when it fails; an index out of range raises
// ArrayIndexOutOfBoundsException.  Names handed out are runtime memory
// the caller frees.

#include <cstdint>

#include "basert16/prhost.h"
#include "sys/jvbinclass.h"
#include "jvcheck.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "jri/jvjri.h"

namespace {

// Must equal the position of jri_ReflectionInterface in the table that jri_InitEnv installs.
constexpr int32 kReflectionSlot = 2;
constexpr size_t kClassNameMax = 127;

ExecEnv *envOf(JRIReflectionEnv *refl) { return jri_EnvOfSlot(refl, kReflectionSlot); }

// The common entry check: a null result means that the class check failed, and callers return
// their 0 or null without touching the class.
ClassBlock *classOf(JRIReflectionEnv *refl, jref clazz) {
  ClassHandle *cb = jri_CheckClass(envOf(refl), reinterpret_cast<HObject *>(clazz));
  return cb == nullptr ? nullptr : unhand_class(cb);
}

jref R(const void *h) { return reinterpret_cast<jref>(const_cast<void *>(h)); }

// With count 3 the indices 0 to 2 pass; with count 0 none does. The exception is already raised
// when this returns false, so callers just leave.
bool inRange(JRIReflectionEnv *refl, jint index, int32 count, const char *message) {
  if (index >= 0 && index < count) return true;
  SignalError(envOf(refl), "java/lang/ArrayIndexOutOfBoundsException", message);
  return false;
}

// The outputs a member's information fills, each only when asked for.
void describe(const FieldBlock &fb, char **name, char **sig, jshort *access, jref *declarer) {
  // Serves fields and methods alike, since a MethodBlock carries a FieldBlock as fb. The declarer
  // comes from the member, not from the class asked about, so an inherited field names its
  // superclass.
  if (name != nullptr) *name = rt_strdup(fb.name);
  if (sig != nullptr) *sig = rt_strdup(fb.signature);
  if (access != nullptr) *access = static_cast<jshort>(fb.access);
  if (declarer != nullptr) *declarer = R(fb.clazz);
}

}  // namespace

extern "C" {

jint jri_GetClassCount(JRIReflectionEnv *) { return nbinclasses; }

jref jri_GetClassAt(JRIReflectionEnv *refl, jint index) {
  // The locks cover both the range check and the read, so the count and the table belong together
  // even if the count obtained from jri_GetClassCount is outdated by now. Both outcomes reach the
  // unlock; an early return here would keep the locks held.
  EnterClassLoadingLocks();
  ClassHandle *cb = inRange(refl, index, nbinclasses, "no class found at that index") ? binclasses[index] : nullptr;
  ExitClassLoadingLocks();
  return R(cb);
}

char *jri_GetClassName(JRIReflectionEnv *refl, jref clazz) {
  ClassBlock *cb = classOf(refl, clazz);
  if (cb == nullptr) return nullptr;
  // At most 127 characters are copied, and the slashes are replaced in the copy, so the class
  // keeps its own name: "java/lang/String" comes out as "java.lang.String". The loop also accepts
  // a null copy.
  char *name = rt_strndup(cb->name, kClassNameMax);
  for (char *p = name; p != nullptr && *p != '\0'; ++p)
    if (*p == '/') *p = '.';
  return name;
}

jbool jri_VerifyClass(JRIReflectionEnv *refl, jref clazz) {
  return classOf(refl, clazz) != nullptr && VerifyClass(reinterpret_cast<ClassHandle *>(clazz));
}

jref jri_GetClassSuperclass(JRIReflectionEnv *refl, jref clazz) {
  // Null means either a failed class check or a class without a superclass, such as
  // java.lang.Object.
  ClassBlock *cb = classOf(refl, clazz);
  return cb == nullptr ? nullptr : R(cb->superclass);
}

jint jri_GetClassInterfaceCount(JRIReflectionEnv *refl, jref clazz) {
  ClassBlock *cb = classOf(refl, clazz);
  return cb == nullptr ? 0 : cb->implements_count;
}

jref jri_GetClassInterface(JRIReflectionEnv *refl, jref clazz, jint index) {
  ClassBlock *cb = classOf(refl, clazz);
  if (cb == nullptr ||
      !inRange(refl, index, cb->implements_count, "native method tried to access interface at illegal index"))
    return nullptr;
  // The entries of implements are constant pool indices, not classes. The constant must be
  // resolved before its clazz member is read; if that fails, the answer is null.
  const uint16 constant = cb->implements[index];
  if (!ResolveConstant(cb->constantpool, constant, envOf(refl), CONSTANT_KIND(CONSTANT_Class))) return nullptr;
  return R(cb->constantpool[constant].clazz);
}

jint jri_GetClassFieldCount(JRIReflectionEnv *refl, jref clazz) {
  ClassBlock *cb = classOf(refl, clazz);
  // The table is requested first, and all_fields_count is read only once there is one.
  if (cb == nullptr || GetAllFieldsTable(reinterpret_cast<ClassHandle *>(clazz)) == nullptr) return 0;
  return cb->all_fields_count;
}

void jri_GetClassFieldInfo(JRIReflectionEnv *refl, jref clazz, jint index, char **name, char **sig, jshort *access,
                           jref *declarer) {
  const jint count = jri_GetClassFieldCount(refl, clazz);
  // A count of 0 may come from a failure that has already raised an exception; leaving here keeps
  // the index error from replacing it. Passing the range check means a count above 0, so the class
  // is valid and all_fields exists for the next step.
  if (envOf(refl)->exceptionKind > 0 ||
      !inRange(refl, index, count, "native method tried to access field at illegal index"))
    return;
  const FieldBlock *fb = unhand_class(reinterpret_cast<ClassHandle *>(clazz))->all_fields[index];
  if (fb == nullptr) {
    SignalError(envOf(refl), "java/lang/NoSuchFieldError", nullptr);
    return;
  }
  describe(*fb, name, sig, access, declarer);
}

jint jri_GetClassMethodCount(JRIReflectionEnv *refl, jref clazz) {
  ClassBlock *cb = classOf(refl, clazz);
  return cb == nullptr ? 0 : cb->methods_count;
}

void jri_GetClassMethodInfo(JRIReflectionEnv *refl, jref clazz, jint index, char **name, char **sig,
                            jshort *access, jref *declarer, void **code) {
  // On a failed check none of the outputs is written, so the caller must look for a pending
  // exception before using them.
  ClassBlock *cb = classOf(refl, clazz);
  if (cb == nullptr ||
      !inRange(refl, index, cb->methods_count, "native method tried to access method at illegal index"))
    return;
  const MethodBlock &mb = cb->methods[index];
  describe(mb.fb, name, sig, access, declarer);
  if (code != nullptr) *code = mb.code;
}

jshort jri_GetClassStateFlags(JRIReflectionEnv *refl, jref clazz) {
  ClassBlock *cb = classOf(refl, clazz);
  // The flags are narrowed to a jshort, so only the low 16 bits reach the caller.
  return cb == nullptr ? 0 : static_cast<jshort>(cb->flags);
}

}  // extern "C"
