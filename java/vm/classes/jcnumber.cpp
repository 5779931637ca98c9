// jcnumber.cpp: the natives of java.lang.Float, Double and Math (see
// classes/jcnumber.h).
#include "classes/jcnumber.h"

#include <math.h>
#include <string.h>

#include "basert16/prdtoa.h"
#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "jvhooks.h"
#include "jvlong.h"

namespace {

// Converts between Java's floating-point values, their raw bits and decimal text, and forwards the
// Math natives to the C library or to sys helpers. Decimal text comes in through valueOf0, which
// copies the string to a byte buffer and has parseDecimal judge it; decimal0 goes the other way.
// The functions here share no mutable state, and the ones that can fail raise a Java exception and
// return 0.0.
constexpr int32 kFloatNaNBits = 0x7FC00000;
constexpr int64 kDoubleNaNBits = int64{0x7FF80000} << 32;
// Texts shorter than this convert in a buffer of the call.
constexpr int32 kShortText = 32;

// Copying the bytes avoids reading an object through a pointer of another type, which C++ leaves
// undefined; 1.0f gives 0x3F800000.
template <typename To, typename From>
To sameBits(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  memcpy(&to, &from, sizeof to);
  return to;
}

bool isSuffix(char c) { return c == 'D' || c == 'd' || c == 'F' || c == 'f'; }

// The value of the whole text, which may end in one suffix letter; false
// when it is not a number.  An empty text is none.
bool parseDecimal(const char *text, int32 length, double *value) {
  // For "1.5f" the parser stops after 3 of 4 characters and the last one is a suffix, so the text
  // passes; "1.5ff" leaves two over and fails. A lone "d" fails because at least one character
  // must come before the suffix.
  char *end = nullptr;
  *value = PR_strtod(text, &end);
  int32 used = static_cast<int32>(end - text);
  if (length > 0 && used == length) return true;
  return length >= 2 && used == length - 1 && isSuffix(text[length - 1]);
}

}  // namespace

int32 java_lang_Float_floatToIntBits(void *, float value) {
  // Only a NaN differs from itself, so this comparison picks out every NaN pattern.
  return value != value ? kFloatNaNBits : sameBits<int32>(value);
}

float java_lang_Float_intBitsToFloat(void *, int32 bits) { return sameBits<float>(bits); }

int64 java_lang_Double_doubleToLongBits(void *, double value) {
  return value != value ? kDoubleNaNBits : sameBits<int64>(value);
}

double java_lang_Double_longBitsToDouble(void *, int64 bits) { return sameBits<double>(bits); }

double java_lang_Double_valueOf0(void *, Hjava_lang_String *text) {
  if (text == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return 0.0;
  }
  int32 length = javaStringUTFLength(text);
  char local[kShortText];
  char *buffer = local;
  // A text of 31 bytes still fits the local buffer with its terminator; one of 32 goes to the
  // heap.
  if (length >= kShortText) {
    buffer = static_cast<char *>(rt_malloc(static_cast<size_t>(length) + 1));
    if (buffer == nullptr) {
      SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
      return 0.0;
    }
  }
  double value = 0.0;
  if (javaString2UTF(text, buffer, length + 1) != nullptr && !parseDecimal(buffer, length, &value)) {
    // The buffer is the exception's message, so it must not be freed before this call. The value
    // is reset because parseDecimal stores what it read even when it refuses the text.
    SignalError(nullptr, "java/lang/NumberFormatException", buffer);
    value = 0.0;
  }
  if (buffer != local) rt_free(buffer);
  return value;
}

Hjava_lang_String *java_lang_Double_decimal0(void *, double value, int32 count) {
  intn point, negative;
  char *end;
  const char *digits = PR_dtoa(value, count > 0 ? 2 : 0, count > 0 ? count : 0, &point, &negative, &end);
  char text[kShortText + 8];
  // The point counts digits before the decimal point, so taking away the digit count makes the
  // digits a whole number: 1.5 gives digits "15" and point 1, written "15E-1". The sign is left
  // out of the text.
  PR_snprintf(text, sizeof text, "%sE%d", digits, point - static_cast<intn>(end - digits));
  return makeJavaString(text, static_cast<uint16>(strlen(text)));
}

double java_lang_Math_sin(void *, double x) { return sin(x); }
double java_lang_Math_cos(void *, double x) { return cos(x); }
double java_lang_Math_tan(void *, double x) { return tan(x); }
double java_lang_Math_asin(void *, double x) { return asin(x); }
double java_lang_Math_acos(void *, double x) { return acos(x); }
double java_lang_Math_atan(void *, double x) { return atan(x); }
double java_lang_Math_exp(void *, double x) { return exp(x); }
double java_lang_Math_log(void *, double x) { return log(x); }
double java_lang_Math_sqrt(void *, double x) { return sqrt(x); }
double java_lang_Math_ceil(void *, double x) { return ceil(x); }
double java_lang_Math_floor(void *, double x) { return floor(x); }
double java_lang_Math_rint(void *, double x) { return sysRint(x); }
double java_lang_Math_atan2(void *, double y, double x) { return atan2(y, x); }
double java_lang_Math_IEEEremainder(void *, double x, double y) { return sysIEEERemainder(x, y); }

// The C library makes 1 of pow(1, NaN) and of pow(+-1, +-infinity); Java
// makes NaN of both (a zero exponent still gives 1, whatever the base).
double java_lang_Math_pow(void *, double x, double y) {
  // This comes before the NaN test, which would otherwise turn pow(NaN, 0) into NaN.
  if (y == 0.0) return 1.0;
  if (y != y || x != x || (fabs(x) == 1.0 && isinf(y))) return NAN;
  return pow(x, y);
}
