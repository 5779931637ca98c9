// jcloader.cpp: the natives of java.lang.ClassLoader (see
// classes/jcloader.h).
#include "classes/jcloader.h"

#include <string>
#include <vector>

#include "classes/jcobject.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvcallin.h"
#include "jvpool.h"
#include "classes/jcshared.h"

namespace {

// ClassLoader.loadClassInternal, through which the VM asks a loader for a
// class: null until the first loader's constructor looked it up.  Its class
// is made sticky then, so that class collection never frees the method
// while no loader lives.
MethodBlock *g_loadClassInternal = nullptr;

// Searches only the methods that ClassLoader itself declares, not those of a superclass. Null
// means that the class or the method was not found.
MethodBlock *findLoadClassInternal() {
  ClassHandle *loaderClass = FindClassFromClass(nullptr, "java/lang/ClassLoader", PR_FALSE, nullptr);
  if (loaderClass == nullptr) return nullptr;
  MakeClassSticky(loaderClass);
  // The ID covers name and signature together, so one integer comparison tells this overload from
  // others of the same name.
  const uint32 id = NameAndTypeToHash("loadClassInternal", "(Ljava/lang/String;Z)Ljava/lang/Class;", loaderClass);
  ClassBlock *c = unhand_class(loaderClass);
  for (uint16 i = 0; i < c->methods_count; ++i)
    if (c->methods[i].fb.ID == id) return &c->methods[i];
  return nullptr;
}

bool rangeRefused(const HArray *data, int32 offset, int32 length) {
  const int32 size = ArrayLength(data);
  // With size 10 and offset 4, a length up to 6 passes. Subtracting from size avoids the overflow
  // that offset + length could meet with a huge length. An offset equal to size is refused even
  // for length 0, and so is any range in an empty array.
  if (offset >= 0 && offset < size && length >= 0 && length <= size - offset) return false;
  SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
  return true;
}

}  // namespace

void java_lang_ClassLoader_init(HObject *) {
  // A failed lookup leaves the pointer null, so the next loader's constructor tries again.
  if (g_loadClassInternal == nullptr) g_loadClassInternal = findLoadClassInternal();
}

ClassHandle *ClassLoaderFindClass(ExecEnv *ee, HObject *loader, const char *name, bool16 resolve) {
  // Before any loader's constructor ran, there is no loader to ask.
  if (g_loadClassInternal == nullptr) return nullptr;
  Hjava_lang_String *string = makeJavaStringUTF(name);
  if (string == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // The result is passed on without a look at the exception state, so the caller must check for a
  // pending exception itself.
  return reinterpret_cast<ClassHandle *>(
      do_execute_java_method(ee, loader, nullptr, nullptr, g_loadClassInternal, PR_FALSE, string, int32{resolve}));
}

// This is the VM's own table, not a copy; GetLoadedClassCount gives the number of its entries.
ClassHandle **GetLoadedClassTable(void) { return binclasses; }

int32 GetLoadedClassCount(void) { return nbinclasses; }

ClassHandle *GetClassJavaLangClass(void) { return classJavaLangClass; }

ClassHandle *java_lang_ClassLoader_defineClass0(HObject *self, Hjava_lang_String *name, HArray *data,
                                                int32 offset, int32 length, HObject *zig,
                                                Hjava_lang_String *memberName) {
  // The null test must come first, because rangeRefused reads the array's length.
  if (jc::RefusedAsNull(data) || rangeRefused(data, offset, length)) return nullptr;
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  unhand_class(cb)->loader = self;
  // A null name is remembered apart from the string, so that the definition gets a null pointer,
  // not an empty name, when the caller expects no particular one.
  const bool named = name != nullptr;
  const std::string expected = named ? jc::Slashed(jc::Utf8Of(name)) : std::string();
  const std::string member = memberName != nullptr ? jc::Utf8Of(memberName) : std::string();
  // The bytes in one block: an array in pieces is copied out first.
  std::vector<uint8> copy;
  const auto *first = static_cast<const uint8 *>(ArrayElementAddress(data, offset));
  // The definition reads one contiguous run from first to first + length, which the element
  // address of a pieced array can't promise. The copy lives until this native returns, so the
  // pointer stays valid throughout the call.
  if (IsPiecedMethods(data->methods)) {
    copy.resize(static_cast<size_t>(length));
    CopyFromPiecedArray(copy.data(), data, offset, length, 1);
    first = copy.data();
  }
  const char *message = nullptr;
  EnterClassLoadingLocks();
  const bool16 defined = DefineClassFromBytes(first, first + length, cb, self, named ? expected.c_str() : nullptr,
                                              &message, zig, memberName != nullptr ? member.c_str() : nullptr);
  // Released before the result is tested, so the failure path and the linking below both run
  // without these locks.
  ExitClassLoadingLocks();
  if (!defined) {
    // An exception raised during the definition is kept; ClassFormatError is only for a failure
    // that left none pending.
    if (!exceptionOccurred(EE())) SignalError(nullptr, "java/lang/ClassFormatError", message);
    return nullptr;
  }
  // A class that was defined but fails to link is reported as an exception, and the caller gets
  // null instead of the handle.
  const char *error = LinkClass(cb, &message);
  return jc::RaisedLinkError(error, message) ? nullptr : cb;
}

void java_lang_ClassLoader_resolveClass0(HObject *self, ClassHandle *cb) {
  if (jc::RefusedAsNull(self) || jc::RefusedAsNull(cb)) return;
  const char *message = nullptr;
  const char *error = ResolveClass(cb, &message);
  // The returned flag can be dropped because nothing follows; a failure reaches Java as the
  // pending exception.
  jc::RaisedLinkError(error, message);
}

ClassHandle *java_lang_ClassLoader_findSystemClass0(HObject *, Hjava_lang_String *name) {
  if (jc::RefusedAsNull(name)) return nullptr;
  std::string slashed;
  ClassHandle *cb = jc::SlashedNameOf(name, &slashed) ? FindClassFromClass(nullptr, slashed.c_str(), PR_TRUE, nullptr)
                                                      : nullptr;
  // An exception already pending from the conversion or the search takes precedence. The message
  // is the slashed name, or the name as Java passed it when the conversion left that string empty.
  if (cb == nullptr && !exceptionOccurred(EE()))
    SignalError(nullptr, "java/lang/ClassNotFoundException", slashed.empty() ? jc::Utf8Of(name).c_str() : slashed.c_str());
  return cb;
}
