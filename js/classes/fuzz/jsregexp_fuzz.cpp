// jsregexp_fuzz.cpp: libFuzzer target over the regular-expression compiler
// and matcher (input format in tests/jsregexp_fuzz.h).  Run by
// `tools/fuzz regexp` in a clang tree of its own.
#include <stdio.h>
#include <stdlib.h>

#include "jsregexp_fuzz.h"

static void quiet_reporter(JSContext *, const char *, JSErrorReport *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static JSContext *cx;
    if (!cx) {
        JSRuntime *rt = JS_Init(0xFFFFFFFFu);
        cx = rt ? JS_NewContext(rt, 8192) : nullptr;
        if (!cx)
            abort();
        JS_SetErrorReporter(cx, quiet_reporter);
    }
    if (const char *broken = rx_fuzz_one(cx, data, size)) {
        fprintf(stderr, "jsregexp_fuzz: %s\n", broken);
        abort();
    }
    JS_MaybeGC(cx);
    return 0;
}
