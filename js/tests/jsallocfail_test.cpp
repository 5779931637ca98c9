// Allocation failure at every allocation of a few small scripts, from the
// runtime's start to its result: each run ends with the result or with
// "out of memory", never a crash, and its runtime's end gives back every
// block of the global heap.
#include "jstest.h"

#include <stdlib.h>

#include <string>

#include <win16/memory.h>

namespace {

struct Script {
    const char *name;
    const char *source;
    const char *result;
};

/* The first runs every allocation of the runtime's start; the others start
 * where it first succeeded, since they share that start. */
const Script kScripts[] = {
    {"the runtime's start", "1", "1"},
    {"objects and arrays", "var o = {a: [1, 2, {b: 'x'}]}; o.a[2].b + o.a.length", "x3"},
    {"closures and calls", "function mk(k) { return function (v) { return v + k } } mk(2)(40)",
     "42"},
    {"strings and a regular expression", "'a-b-c'.replace(/-/g, '+').split('+').join('')",
     "abc"},
    {"match arrays changed after sharing their layout, a global match",
     "var m = /(a)(b)/.exec('xab'), n = /(a)(b)/.exec('ab'); m.x = 1; delete n[1];"
     " m.x + m[2] + n.length + n[1] + m.index + 'a1b2'.match(/\\d/g).join('')",
     "1b3undefined112"},
    {"a watch point", "var o = {p: 1}; o.watch('p', function (i, a, n) { return n * 2 }); o.p = 4; o.p",
     "8"},
    {"a chain and its collection",
     "var l = null; for (var i = 0; i < 300; i++) l = {n: l}; var c = 0;"
     " for (var p = l; p; p = p.n) c++; l = null; for (i = 0; i < 300; i++) p = [i]; c",
     "300"},
    {"numbers as text and back", "String(12.5 * 3) + parseInt('42px') + Math.max(2, 7)", "37.5427"},
};

/* One run with `budget` allocations of the global heap: the result's text,
 * or "" when some step failed; the messages reported land in errors. */
std::string RunWithBudget(const char *source, long budget, std::vector<std::string> *errors)
{
    js_test_errors.clear();
    w16_SetGlobalAllocBudget(budget);
    std::string text;
    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    JSContext *cx = rt ? JS_NewContext(rt, 8192) : nullptr;
    if (cx) {
        JS_SetErrorReporter(cx, js_test_reporter);
        JSObject *global = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        jsval rval;
        JSString *str;
        if (global && (JS_SetGlobalObject(cx, global), JS_InitStandardClasses(cx, global)) &&
            JS_EvaluateScript(cx, global, source, (uint16)strlen(source), "budget.js", 1, &rval) &&
            (str = JS_ValueToString(cx, rval)) != nullptr) {
            const char *bytes = JS_GetStringBytes(str);
            text = bytes ? bytes : "";
        }
    }
    w16_SetGlobalAllocBudget(-1);
    *errors = js_test_errors;
    if (cx)
        JS_DestroyContext(cx);
    if (rt)
        JS_Finish(rt);
    JS_ShutDown();
    return text;
}

TEST(AllocationFailure, EveryAllocationOfSmallScriptsFailsCleanly)
{
    const bool stressed = getenv("JS_GC_STRESS") != nullptr;
    const long step = stressed ? 89 : 1;
    std::vector<std::string> errors;
    long started = 0;
    for (const Script &script : kScripts) {
        SCOPED_TRACE(script.name);
        RunWithBudget(script.source, -1, &errors);  // warms the process's own tables
        const DWORD blocks = w16_GlobalBlockCount();
        long failed = 0;
        for (long budget = started > step ? started - step : 0;; budget += step) {
            ASSERT_LT(budget, 200000);
            std::string text = RunWithBudget(script.source, budget, &errors);
            EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "budget " << budget;
            if (text == script.result) {
                if (started == 0)
                    started = budget;
                break;
            }
            failed++;
            EXPECT_EQ(text, "") << "budget " << budget;
            for (const std::string &e : errors)
                EXPECT_EQ(e, "out of memory") << "budget " << budget;
        }
        EXPECT_GT(failed, 0);
    }
}

}  // namespace
