// jcloader.cpp: the natives of java.lang.ClassLoader (see
// beanvm16/jcloader.h).
#include "beanvm16/jcloader.h"

#include <string>
#include <vector>

#include "beanvm16/jcobject.h"
#include "beanvm16/jvalloc.h"
#include "beanvm16/jvbinclass.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvfind.h"
#include "beanvm16/jvlink.h"
#include "jcshared.h"

namespace {

// Natives that turn bytes or a name into a class, raising failures as Java exceptions.
// defineClass0 checks its array and range, allocates a class block, fills it from the bytes under
// the class loading locks and then links it. resolveClass0 resolves a class block it is handed,
// and findSystemClass0 looks a class up by its slashed name. The argument checks signal the
// exception before they answer true, so the caller just returns.
bool rangeRefused(const HArray *data, int32 offset, int32 length) {
  const int32 size = ArrayLength(data);
  // Comparing with size - offset cannot overflow, as offset + length could. Of 10 elements from
  // offset 8, a length of 2 passes and 3 is refused; offset 10 is refused even with length 0.
  if (offset >= 0 && offset < size && length >= 0 && length <= size - offset) return false;
  SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
  return true;
}

}  // namespace

ClassHandle *java_lang_ClassLoader_defineClass0(HObject *self, Hjava_lang_String *name, HArray *data,
                                                int32 offset, int32 length, HObject *zig,
                                                Hjava_lang_String *memberName) {
  if (jc::RefusedAsNull(data) || rangeRefused(data, offset, length)) return nullptr;
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  unhand_class(cb)->loader = self;
  // A null name is passed on as a null pointer, which keeps it distinct from an empty name.
  const bool named = name != nullptr;
  const std::string expected = named ? jc::Slashed(jc::Utf8Of(name)) : std::string();
  const std::string member = memberName != nullptr ? jc::Utf8Of(memberName) : std::string();
  // The bytes in one block: an array in pieces is copied out first.
  std::vector<uint8> copy;
  const auto *first = static_cast<const uint8 *>(ArrayElementAddress(data, offset));
  if (IsPiecedMethods(data->methods)) {
    copy.resize(static_cast<size_t>(length));
    CopyFromPiecedArray(copy.data(), data, offset, length, 1);
    first = copy.data();
  }
  const char *message = nullptr;
  EnterClassLoadingLocks();
  const bool16 defined = DefineClassFromBytes(first, first + length, cb, self, named ? expected.c_str() : nullptr,
                                              &message, zig, memberName != nullptr ? member.c_str() : nullptr);
  // The locks are left on success and failure alike, before an error is signalled or the class is
  // linked.
  ExitClassLoadingLocks();
  if (!defined) {
    // An exception already pending from the definition is kept; ClassFormatError is the fallback.
    if (!exceptionOccurred(EE())) SignalError(nullptr, "java/lang/ClassFormatError", message);
    return nullptr;
  }
  const char *error = LinkClass(cb, &message);
  return jc::RaisedLinkError(error, message) ? nullptr : cb;
}

void java_lang_ClassLoader_resolveClass0(HObject *self, ClassHandle *cb) {
  if (jc::RefusedAsNull(self) || jc::RefusedAsNull(cb)) return;
  const char *message = nullptr;
  const char *error = ResolveClass(cb, &message);
  jc::RaisedLinkError(error, message);
}

ClassHandle *java_lang_ClassLoader_findSystemClass0(HObject *, Hjava_lang_String *name) {
  if (jc::RefusedAsNull(name)) return nullptr;
  std::string slashed;
  ClassHandle *cb = jc::SlashedNameOf(name, &slashed) ? FindClassFromClass(nullptr, slashed.c_str(), PR_TRUE, nullptr)
                                                      : nullptr;
  // slashed is still empty when the name was too long to convert, so the message then carries the
  // name as given.
  if (cb == nullptr && !exceptionOccurred(EE()))
    SignalError(nullptr, "java/lang/ClassNotFoundException", slashed.empty() ? jc::Utf8Of(name).c_str() : slashed.c_str());
  return cb;
}
