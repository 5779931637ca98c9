/*
 * zrvfuzz.cpp: the libFuzzer entry over the tag reader and the record
 * readers (built by tools/fuzz zrv only): arbitrary bytes read as a movie,
 * every tag's body walked by its code.
 */
#include "zrvfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zrv_FuzzOne(data, size);
  return 0;
}
