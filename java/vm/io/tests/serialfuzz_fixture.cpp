#include "serialfuzz.h"

#include <cstdio>
#include <cstdlib>

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"

namespace {

[[noreturn]] void stop(const char *why) {
  std::fprintf(stderr, "serial fuzz: %s\n", why);
  std::abort();
}

// An input beginning with 'F' is a field sequence for the input natives:
// byte 1 the pair count (at most 32), then a letter and a signed field
// index per pair, the rest the stream the values come from; bit 0 of the
// count's byte hands the natives a class the object is no instance of.
int32 fieldSequence(ExecEnv *ee, ClassHandle *fuzz, const uint8_t *data, size_t size) {
  const int32 pairs = size > 1 ? (data[1] >> 1) % 33 : 0;
  const size_t head = 2 + 2 * static_cast<size_t>(pairs);
  if (size < head) return -1;
  HArray *sequence = ArrayAlloc(T_INT, 2 * pairs);
  HArray *payload = makeJavaByteArray(reinterpret_cast<const char *>(data + head), static_cast<int32>(size - head));
  if (sequence == nullptr || payload == nullptr) stop("no memory for the input");
  auto *words = static_cast<int32 *>(ArrayElementAddress(sequence, 0));
  for (int32 i = 0; i < pairs; ++i) {
    words[2 * i] = data[2 + 2 * i];
    words[2 * i + 1] = static_cast<int8>(data[3 + 2 * i]);
  }
  auto *stream = reinterpret_cast<HObject *>(
      execute_java_static_method(ee, fuzz, "streamOver", "([B)Ljava/io/ObjectInputStream;", payload));
  auto *object = reinterpret_cast<HObject *>(execute_java_static_method(ee, fuzz, "target", "()Ljava/lang/Object;"));
  if (exceptionOccurred(ee) || stream == nullptr || object == nullptr) stop("no stream or target");
  ClassHandle *cb = (data[1] & 1) != 0 ? fuzz : FindClass(ee, "iot/SerialFuzz$Target", PR_TRUE);
  if (cb == nullptr) stop("no class iot/SerialFuzz$Target");
  execute_java_dynamic_method(ee, stream, "inputClassFields", "(Ljava/lang/Object;Ljava/lang/Class;[I)V", object,
                              cb, sequence);
  const bool refused = exceptionOccurred(ee);
  exceptionClear(ee);
  return refused ? -1 : 1;
}

}  // namespace

int32 serial_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size) {
  // Found afresh each time: a class held only here could be collected.
  ClassHandle *fuzz = FindClass(ee, "iot/SerialFuzz", PR_TRUE);
  HArray *bytes = fuzz != nullptr ? makeJavaByteArray(reinterpret_cast<const char *>(data), static_cast<int32>(size))
                                  : nullptr;
  if (fuzz != nullptr && size > 0 && data[0] == 'F') return fieldSequence(ee, fuzz, data, size);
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
