/*
 * Wraps raw bytes in a Java byte array, passes them to a static method of jp/Fuzz and returns its
 * int result. A failed allocation, a missing class or a pending exception ends the process through
 * fail. The VM must be created before either decoding function is called, because both look up the
 * class in it.
 */
#include "jpegfuzz.h"

#include <cstdio>
#include <cstdlib>

#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "cvtest/startvm.h"

namespace {

[[noreturn]] void fail(ExecEnv *ee, const char *what) {
  std::fprintf(stderr, "jpeg fuzz: %s\n", what);
  if (exceptionOccurred(ee)) exceptionDescribe(ee);
  std::abort();
}

// The static keeps the first lookup for the whole process, so later calls must use the same VM.
ClassHandle *fuzzClass(ExecEnv *ee) {
  static ClassHandle *fuzz = FindClass(ee, "jp/Fuzz", PR_TRUE);
  if (fuzz == nullptr) fail(ee, "no class jp/Fuzz");
  return fuzz;
}

}  // namespace

int32 jpeg_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size) {
  // An empty input has no mode byte to read, so it counts as zero rows.
  if (size == 0) return 0;
  HArray *bytes = makeJavaByteArray(reinterpret_cast<const char *>(data + 1), static_cast<int32>(size - 1));
  if (bytes == nullptr) fail(ee, "no memory for the input");
  const int32 rows = execute_java_static_method(ee, fuzzClass(ee), "run", "([BI)I", bytes, data[0]);
  if (exceptionOccurred(ee)) fail(ee, "the decoding threw");
  return rows;
}

int32 jpeg_Drain(ExecEnv *ee, const std::string &jpeg) {
  HArray *bytes = makeJavaByteArray(jpeg.data(), static_cast<int32>(jpeg.size()));
  if (bytes == nullptr) fail(ee, "no memory for the input");
  const int32 rows = execute_java_static_method(ee, fuzzClass(ee), "drain", "([B)I", bytes);
  if (exceptionOccurred(ee)) fail(ee, "the decoding threw");
  return rows;
}

void jpeg_CreateVM(ExecEnv *ee, const char *program) {
  static char classPath[] = "C:\\lib.zip;C:\\fix.zip";
  cvtest_StartRuntime(program);
  cvtest_UseRoot(CV_BINARY_DIR "/java/jpegfix");
  cvtest_Require(cvtest_CreateVM(ee, classPath) == 0, "InitializeJavaVM");
}
