// jcshared.h: what the natives of the core classes share: the texts they
// take from Java strings, the way they refuse null arguments and report a
// failed linking step, and the kinds of classes and values reflection
// tells apart.
#ifndef JCSHARED_H
#define JCSHARED_H

#include <string>

#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

// The type code of void, beside the array type codes.
enum { T_VOID = 17 };

// A primitive value in one or two 32-bit words (words[0] the low one), as
// reflection hands values across.
typedef union JavaValue {
  int32 i;
  float f;
  int64 j;
  double d;
  uint32 words[2];
} JavaValue;

namespace jc {

// The longest class or member name a native takes, in UTF-8 bytes.
constexpr int32 kLongestName = 255;

// The whole string in UTF-8.
std::string Utf8Of(Hjava_lang_String *string);

// The text with each "." made "/".
std::string Slashed(std::string text);

// The string in UTF-8 with each "." made "/"; false when it is longer
// than a name can be (nothing raised).
bool SlashedNameOf(Hjava_lang_String *string, std::string *name);

// True, with NullPointerException (and the message) raised, for null.
bool RefusedAsNull(const void *argument, const char *message = nullptr);

// The wait of a time-out in milliseconds: the time below 2^31 - 1, else
// -1 (no limit); false with IllegalArgumentException raised for a
// negative time.
bool WaitTimeOf(int64 millis, int32 *wait);

// Raises the error a linking step named, with its message; true when
// there was one.
bool RaisedLinkError(const char *errorClass, const char *message);

// A primitive class (int, void ...), and an array class.
bool IsPrimitiveClass(ClassHandle *cb);
bool IsArrayClass(ClassHandle *cb);

// The class of an object; java/lang/Object for an array.
ClassHandle *ClassOfObject(HObject *object);

// The type code of a field signature's first letter: T_VOID for "V",
// T_CLASS for every other letter that names no primitive type.
int32 TypeCodeOfSignature(const char *signature);

// Whether a value of the type code takes two words (long, double).
bool IsTwoWords(int32 typeCode);

// A one-word value, the other word zero.
JavaValue WordValue(int32 word);

}  // namespace jc

#endif
