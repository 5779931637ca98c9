/*
 * zipfuzz.cpp: the libFuzzer entry over the zip reader (built by
 * tools/fuzz zip only).  The archive is written into a private DOS root.
 */
#include <cstdlib>

#include "basert16/prthread.h"
#include "win16/dosfile.h"
#include "zipfuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static char root[] = "/tmp/cvzipfuzzXXXXXX";
  if (mkdtemp(root) == nullptr || !w16dos_SetRoot(root)) std::abort();
  PR_Init("zipfuzz", 10);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zip_FuzzOne(data, size);
  return 0;
}
