/*
 * cvtreefuzz.cpp: the libFuzzer entry over the category tree (built by
 * tools/fuzz cvtree only): each input drives a fresh tree, which must
 * leave nothing behind.
 */
#include "cvtreefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  cvtree_FuzzOne(data, size);
  return 0;
}
