#include "serialfuzz.h"

#include <cstdio>
#include <cstdlib>

#include "beanvm16/jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvfind.h"
#include "beanvm16/jvhooks.h"

int32 serial_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size) {
  // Found afresh each time: a class held only here could be collected.
  ClassHandle *fuzz = FindClass(ee, "iot/SerialFuzz", PR_TRUE);
  HArray *bytes = fuzz != nullptr ? makeJavaByteArray(reinterpret_cast<const char *>(data), static_cast<int32>(size))
                                  : nullptr;
  if (bytes == nullptr) {
    std::fprintf(stderr, "serial fuzz: no class iot/SerialFuzz or no memory for the input\n");
    std::abort();
  }
  const int32 result = execute_java_static_method(ee, fuzz, "run", "([B)I", bytes);
  if (exceptionOccurred(ee)) {
    exceptionDescribe(ee);
    std::abort();
  }
  return result;
}
