/*
 * Turns one fuzz input into a single static Java call, aborting on a missing class, a failed
 * allocation or a pending exception so that the fuzzer sees a crash.
 */
#include "inflatefuzz.h"

#include <cstdio>
#include <cstdlib>

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"

namespace {

// Both tables need eight entries, since a three-bit index picks from them unchecked.
constexpr int32 kChunks[] = {1, 7, 64, 512, 4096, 32768, 33000, 40000};
constexpr int32 kFeeds[] = {1, 3, 100, 1000, 32769, 65537, 1 << 20, 0x7FFFFFFF};

[[noreturn]] void fail(ExecEnv *ee, const char *what) {
  std::fprintf(stderr, "inflate fuzz: %s\n", what);
  if (exceptionOccurred(ee)) exceptionDescribe(ee);
  std::abort();
}

}  // namespace

int32 inflate_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // Looked up at the first non-empty input; later calls reuse the handle.
  static ClassHandle *fuzz = FindClass(ee, "rc/InflateFuzz", PR_TRUE);
  if (fuzz == nullptr) fail(ee, "no class rc/InflateFuzz");
  const uint8_t mode = data[0];
  HArray *stream =
      makeJavaByteArray(reinterpret_cast<const char *>(data + 1), static_cast<int32>(size - 1));
  if (stream == nullptr) fail(ee, "no memory for the input");
  // Mode 0x2B passes 1, kChunks[5] = 32768 and kFeeds[2] = 100; bit 7 is ignored.
  const int32 result =
      execute_java_static_method(ee, fuzz, "run", "([BZII)I", stream, mode & 1,
                                 kChunks[(mode >> 1) & 7], kFeeds[(mode >> 4) & 7]);
  if (exceptionOccurred(ee)) fail(ee, "Inflater threw");
  return result;
}
