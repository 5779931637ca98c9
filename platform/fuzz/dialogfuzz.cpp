/*
 * dialogfuzz.cpp: the libFuzzer entry over dialog templates (built by
 * tools/fuzz dialog only): each input is read and made into a modal or
 * modeless dialog, which must leave nothing behind.
 */
#include "dialogfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  dialog_FuzzOne(data, size);
  return 0;
}
