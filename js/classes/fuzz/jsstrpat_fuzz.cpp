// jsstrpat_fuzz.cpp: libFuzzer target over String.prototype.match, replace
// and split (input format in tests/jsstrpat_fuzz.h).  Run by
// `tools/fuzz strpat` in a clang tree of its own.
#include <stdio.h>
#include <stdlib.h>

#include "jsstrpat_fuzz.h"

static void quiet_reporter(JSContext *, const char *, JSErrorReport *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SpFuzzContext *fc;
    if (!fc) {
        JSRuntime *rt = JS_Init(0xFFFFFFFFu);
        JSContext *cx = rt ? JS_NewContext(rt, 8192) : nullptr;
        if (!cx)
            abort();
        JS_SetErrorReporter(cx, quiet_reporter);
        fc = sp_fuzz_init(cx);
        if (!fc)
            abort();
    }
    if (const char *broken = sp_fuzz_one(fc, data, size)) {
        fprintf(stderr, "jsstrpat_fuzz: %s\n", broken);
        abort();
    }
    JS_MaybeGC(fc->cx);
    return 0;
}
