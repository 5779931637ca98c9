// jcshared.cpp: what the natives of the core classes share (see
// jcshared.h).
#include "jcshared.h"

#include "beanvm16/jvexcept.h"

// Helpers for natives that convert Java strings to UTF-8 and slashed names, check arguments and
// raise exceptions; RefusedAsNull and RaisedLinkError answer true once they have signalled, while
// WaitTimeOf answers false.
std::string jc::Utf8Of(Hjava_lang_String *string) {
  const int32 length = javaStringUTFLength(string);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  javaString2UTF(string, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string jc::Slashed(std::string text) {
  for (char &c : text)
    if (c == '.') c = '/';
  return text;
}

bool jc::SlashedNameOf(Hjava_lang_String *string, std::string *name) {
  // The limit counts UTF-8 bytes and is checked before converting; a refusal signals nothing and
  // leaves *name untouched.
  if (javaStringUTFLength(string) > kLongestName) return false;
  *name = Slashed(Utf8Of(string));
  return true;
}

bool jc::RefusedAsNull(const void *argument, const char *message) {
  if (argument != nullptr) return false;
  SignalError(nullptr, "java/lang/NullPointerException", message);
  return true;
}

bool jc::WaitTimeOf(int64 millis, int32 *wait) {
  if (millis < 0) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "timeout value is negative");
    return false;
  }
  // 2147483646 passes through unchanged, while 2147483647 and anything longer becomes -1.
  constexpr int64 kLongestWait = 0x7FFFFFFF;
  *wait = millis < kLongestWait ? static_cast<int32>(millis) : -1;
  return true;
}

bool jc::RaisedLinkError(const char *errorClass, const char *message) {
  if (errorClass == nullptr) return false;
  SignalError(nullptr, errorClass, message);
  return true;
}
