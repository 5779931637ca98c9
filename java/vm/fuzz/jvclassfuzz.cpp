// jvclassfuzz.cpp: libFuzzer target over the class-file parser, the format
// checker and the bytecode verifier (input: the bytes of one class file).  Built by
// tools/fuzz classfile in a clang tree of its own.
#include <stdio.h>
#include <stdlib.h>

#include "jvfuzz_fixture.h"
#include "jvhooks_fixture.h"

// The runtime starts before the first input, above every call's frames.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    jvt::StartVM();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const char *broken = jv_fuzz_one(data, size)) {
        fprintf(stderr, "jvclass_fuzz: %s\n", broken);
        abort();
    }
    return 0;
}
