/*
 * profilefuzz.cpp: the libFuzzer entry over the profile reader and writer
 * (built by tools/fuzz profile only); the profile lives in a private DOS
 * root.
 */
#include <cstdlib>

#include "profilefuzz.h"
#include "win16/dosfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static char root[] = "/tmp/cvprofilefuzzXXXXXX";
  if (mkdtemp(root) == nullptr || !w16dos_SetRoot(root)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  profile_FuzzOne(data, size);
  return 0;
}
