/*
 * jsfuzz.cpp: the libFuzzer entry over the script engine (built by
 * tools/fuzz only).
 */
#include "jsfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    js_FuzzOne(data, size);
    return 0;
}
