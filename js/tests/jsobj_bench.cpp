// Property access on list and hash scopes, atomizing known names, and
// allocation with collection.
#include <benchmark/benchmark.h>

#include <string>

#include <ecmavm16/jsapi.h>

#include "jsatom.h"
#include "jscntxt.h"

// Times reading a property, atomizing a name that is already known, and allocating objects
// together with their collection. Each benchmark builds its own `Engine` before the timed loop, so
// runtime start-up and teardown stay out of the figures.
static JSClass bench_class = {
    "Bench", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

struct Engine {
    Engine()
    {
        rt = JS_Init(0xFFFFFFFFu);
        cx = JS_NewContext(rt, 8192);
        obj = JS_NewObject(cx, &bench_class, nullptr, nullptr);
        // The root is the address of this field, so an `Engine` must stay where it was built until
        // the destructor removes the root.
        JS_AddRoot(cx, &obj);
    }
    ~Engine()
    {
        JS_RemoveRoot(cx, &obj);
        JS_DestroyContext(cx);
        JS_Finish(rt);
    }
    JSRuntime *rt;
    JSContext *cx;
    JSObject *obj;
};

static void BM_GetProperty(benchmark::State &state)
{
    Engine e;
    for (int i = 0; i < state.range(0); i++)
        JS_DefineProperty(e.cx, e.obj, ("p" + std::to_string(i)).c_str(), INT_TO_JSVAL(i),
                          nullptr, nullptr, 0);
    jsval v;
    for (auto _ : state)
        benchmark::DoNotOptimize(JS_GetProperty(e.cx, e.obj, "p0", &v));
}
// The same read of "p0" runs with 4 and with 64 properties, to compare the two scope forms.
BENCHMARK(BM_GetProperty)->Arg(4)->Arg(64);

static void BM_AtomizeKnownName(benchmark::State &state)
{
    Engine e;
    for (auto _ : state)
        benchmark::DoNotOptimize(js_Atomize(e.cx, "constructor", 11, 0));
}
BENCHMARK(BM_AtomizeKnownName);

static void BM_AllocateAndCollect(benchmark::State &state)
{
    Engine e;
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++)
            JS_NewObject(e.cx, &bench_class, nullptr, nullptr);
        // Collecting inside the loop keeps garbage from piling up between rounds and counts its
        // cost.
        JS_GC(e.cx);
    }
}
BENCHMARK(BM_AllocateAndCollect);
