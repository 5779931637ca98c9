// jcshared.cpp: what the natives of the core classes share (see
// jcshared.h).
#include "classes/jcshared.h"

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"

// Turns Java strings into C++ text, raises the exceptions for bad arguments and failed linking,
// and sorts classes and values by kind. RefusedAsNull and RaisedLinkError return true once they
// have raised, so a native can test and return in one line, while WaitTimeOf returns false on
// failure. Names pass through Utf8Of and then Slashed to get the "/" form.
std::string jc::Utf8Of(Hjava_lang_String *string) {
  const int32 length = javaStringUTFLength(string);
  // One byte more than the text leaves room for the terminator; the resize below drops it again,
  // so size() is the UTF-8 length.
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
  // Measuring first spares the conversion and leaves *name untouched on failure. A name of 255
  // bytes passes, one of 256 does not.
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
  // Keeps the cast below in range: 2147483646 passes unchanged, 2147483647 and above become -1.
  constexpr int64 kLongestWait = 0x7FFFFFFF;
  *wait = millis < kLongestWait ? static_cast<int32>(millis) : -1;
  return true;
}

bool jc::RaisedLinkError(const char *errorClass, const char *message) {
  if (errorClass == nullptr) return false;
  SignalError(nullptr, errorClass, message);
  return true;
}

bool jc::IsPrimitiveClass(ClassHandle *cb) { return (unhand_class(cb)->flags & CCF_IsPrimitive) != 0; }

bool jc::IsArrayClass(ClassHandle *cb) { return unhand_class(cb)->name[0] == '['; }

ClassHandle *jc::ClassOfObject(HObject *object) {
  // Arrays are sorted out first, because only the methods word of other objects is read as a
  // MethodTable pointer.
  if (ArrayTypeOfMethods(object->methods) != 0) return classJavaLangObject;
  return reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor;
}

int32 jc::TypeCodeOfSignature(const char *signature) {
  switch (signature[0]) {
    case 'Z': return T_BOOLEAN;
    case 'C': return T_CHAR;
    case 'F': return T_FLOAT;
    case 'D': return T_DOUBLE;
    case 'B': return T_BYTE;
    case 'S': return T_SHORT;
    case 'I': return T_INT;
    case 'J': return T_LONG;
    case 'V': return T_VOID;
    // Only the first letter counts, so "[I" lands here as T_CLASS, not T_INT.
    default: return T_CLASS;
  }
}

bool jc::IsTwoWords(int32 typeCode) { return typeCode == T_LONG || typeCode == T_DOUBLE; }

JavaValue jc::WordValue(int32 word) {
  JavaValue value;
  // Clears all 64 bits first, since storing i fills only 32 of them and would leave the other word
  // undefined.
  value.j = 0;
  value.i = word;
  return value;
}
