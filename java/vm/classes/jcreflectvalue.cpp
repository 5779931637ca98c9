// jcreflectvalue.cpp: boxing, unboxing and widening of primitive values
// for reflection (see classes/jcreflect.h).  The wrapper classes are
// looked up once each and kept (they are sticky); their type codes are
// written on the first boxing or unboxing and stay for the VM's life.
#include <string.h>

#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "classes/jcshared.h"

namespace {

// One wrapper class and the code of the primitive it wraps.
struct WrapperRow {
  const char *name;
  int32 typeCode;
};

constexpr WrapperRow kWrappers[] = {
    {"java/lang/Void", T_VOID},      {"java/lang/Boolean", T_BOOLEAN}, {"java/lang/Byte", T_BYTE},
    {"java/lang/Character", T_CHAR}, {"java/lang/Short", T_SHORT},     {"java/lang/Integer", T_INT},
    {"java/lang/Long", T_LONG},      {"java/lang/Float", T_FLOAT},     {"java/lang/Double", T_DOUBLE},
};
constexpr int32 kWrapperCount = sizeof kWrappers / sizeof kWrappers[0];

ClassHandle *g_wrapperClasses[kWrapperCount];
bool g_codesGiven = false;

// The row's class, found once (null, nothing pending, when the library
// has none).
ClassHandle *wrapperClass(int32 row) {
  if (g_wrapperClasses[row] == nullptr) {
    ExecEnv *ee = EE();
    HeldException held;
    HoldPendingException(ee, &held);
    g_wrapperClasses[row] = FindStickySystemClass(ee, kWrappers[row].name, PR_TRUE);
    exceptionClear(ee);
    RestorePendingException(ee, &held);
  }
  return g_wrapperClasses[row];
}

void giveCodesOnce() {
  if (!g_codesGiven) InitWrapperClassCodes();
}

// The table row of a type code, or -1.
int32 rowOfCode(int32 typeCode) {
  for (int32 row = 0; row < kWrapperCount; ++row)
    if (kWrappers[row].typeCode == typeCode) return row;
  return -1;
}

// A char, byte or short: held widened in its word.
bool isSmallIntegral(int32 code) { return code == T_CHAR || code == T_BYTE || code == T_SHORT; }

// Which codes widen to `to` (besides `to` itself).
bool widens(int32 from, int32 to) {
  switch (to) {
    case T_SHORT: return from == T_BYTE;
    case T_INT: return isSmallIntegral(from);
    case T_LONG: return isSmallIntegral(from) || from == T_INT;
    case T_FLOAT: return isSmallIntegral(from) || from == T_INT || from == T_LONG;
    case T_DOUBLE: return isSmallIntegral(from) || from == T_INT || from == T_FLOAT || from == T_LONG;
    default: return false;
  }
}

// A long's value exactly (its magnitude fits the extended type's 64-bit
// mantissa), so that the conversion to float or double rounds once.
long double exactly(int64 value) {
  const uint64 magnitude = value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
  const long double m = static_cast<long double>(static_cast<uint32>(magnitude >> 32)) * 4294967296.0L +
                        static_cast<long double>(static_cast<uint32>(magnitude));
  return value < 0 ? -m : m;
}

long double numberOf(JavaValue value, int32 code) {
  switch (code) {
    case T_LONG: return exactly(value.j);
    case T_FLOAT: return value.f;
    default: return value.i;
  }
}

}  // namespace

void InitWrapperClassCodes(void) {
  for (int32 row = 0; row < kWrapperCount; ++row) {
    ClassHandle *cb = wrapperClass(row);
    if (cb != nullptr) unhand_class(cb)->typecode = static_cast<uint8>(kWrappers[row].typeCode);
  }
  g_codesGiven = true;
}

HObject *WrapPrimitive(JavaValue value, int32 typeCode) {
  giveCodesOnce();
  if (typeCode == T_VOID) return nullptr;
  const int32 row = rowOfCode(typeCode);
  if (row < 0) return reinterpret_cast<HObject *>(value.i);
  ClassHandle *cb = wrapperClass(row);
  if (cb == nullptr) {
    SignalError(nullptr, "java/lang/NoClassDefFoundError", kWrappers[row].name);
    return nullptr;
  }
  HObject *box = ObjectAlloc(cb);
  if (box == nullptr) {
    SignalOutOfMemory();
    return nullptr;
  }
  memcpy(box->body, value.words, jc::IsTwoWords(typeCode) ? 8 : 4);
  return box;
}

int32 UnwrapPrimitive(HObject *object, JavaValue *value) {
  if (jc::RefusedAsNull(object)) return UNWRAP_FAILED;
  giveCodesOnce();
  const int32 code = unhand_class(jc::ClassOfObject(object))->typecode;
  if (code <= 3 || code >= 12) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "unwrapping conversion failed");
    return UNWRAP_FAILED;
  }
  value->j = 0;
  memcpy(value->words, object->body, jc::IsTwoWords(code) ? 8 : 4);
  return code;
}

bool16 WidenPrimitive(JavaValue value, int32 from, int32 to, JavaValue *out) {
  if (from == to) {
    *out = value;
    return PR_TRUE;
  }
  if (!widens(from, to)) return PR_FALSE;
  out->j = 0;
  switch (to) {
    case T_SHORT:
    case T_INT: out->i = value.i; break;
    case T_LONG: out->j = value.i; break;
    case T_FLOAT: out->f = static_cast<float>(numberOf(value, from)); break;
    default: out->d = static_cast<double>(numberOf(value, from)); break;
  }
  return PR_TRUE;
}

void SetConstantResolved(uint8 *tags, int32 index) { tags[index] |= CONSTANT_POOL_ENTRY_RESOLVED; }
