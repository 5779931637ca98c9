/*
 * jsfuzz_fixture.cpp: the fuzz harness over JS_EvaluateScript.
 */
#include "jsfuzz.h"

#include <ecmavm16/jsapi.h>

namespace {

const uint32_t kBranchBudget = 20000;
/* Small enough that the collector runs long before the C heap's 65504
 * blocks are gone (an object takes up to four): with no block left, a
 * collection cannot record what it frees and the runtime stays full. */
const uint32_t kHeapBytes = 128u << 10;
const size_t kMaxScript = 8192;

uint32_t fuzz_branches;

JSBool BranchBudget(JSContext *, JSScript *)
{
    return ++fuzz_branches < kBranchBudget;
}

void Quiet(JSContext *, const char *, JSErrorReport *) {}

JSClass fuzz_global_class = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

/* Runs the script on a fresh global of cx; whether it ran to its end. */
bool RunScript(JSContext *cx, const uint8_t *data, size_t size)
{
    static const JSVersion versions[] = {JSVERSION_DEFAULT, JSVERSION_1_0, JSVERSION_1_1,
                                         JSVERSION_1_2, JSVERSION_1_3};
    JS_SetErrorReporter(cx, Quiet);
    JS_SetBranchCallback(cx, BranchBudget);
    JS_SetVersion(cx, versions[data[0] % 5]);
    JSObject *global = JS_NewObject(cx, &fuzz_global_class, nullptr, nullptr);
    if (!global)
        return false;
    JS_SetGlobalObject(cx, global);
    jsval rval = JSVAL_VOID;
    if (!JS_AddRoot(cx, &rval))
        return false;
    fuzz_branches = 0;
    bool ok = JS_InitStandardClasses(cx, global) &&
              JS_EvaluateScript(cx, global, reinterpret_cast<const char *>(data + 1),
                                static_cast<uint16>(size - 1), "fuzz", 1, &rval);
    if (ok && !JSVAL_IS_PRIMITIVE(rval))
        ok = JS_ValueToString(cx, rval) != nullptr;
    JS_RemoveRoot(cx, &rval);
    return ok;
}

}  // namespace

bool js_FuzzOne(const uint8_t *data, size_t size)
{
    if (size == 0 || size > kMaxScript)
        return false;
    JSRuntime *rt = JS_Init(kHeapBytes);
    if (!rt)
        return false;
    JSContext *cx = JS_NewContext(rt, 8192);
    bool ok = cx && RunScript(cx, data, size);
    if (cx)
        JS_DestroyContext(cx);
    JS_Finish(rt);
    JS_ShutDown();
    return ok;
}
