// Marking whatever the heap's shape (with the mark stack and with its
// overflow rescan), watch points that live and die with their objects, and
// the things a runtime's end must free.
#include "jstest.h"

#include <string>

#include <win16/memory.h>

#include "jsdbgapi.h"
#include "jsobjclass.h"

namespace {

/* A heap shape: a script that builds it in `l` from n links, one that
 * walks it, answering n when every link survived, and one that drops it
 * (null when something outside the collector keeps the last shape: the
 * function literals of an evaluated script hold their last Call object). */
struct Shape {
    const char *name;
    const char *build;
    const char *walk;
    const char *drop;
};

const Shape kShapes[] = {
    {"object chain", "var l = null; for (var i = 0; i < N; i++) l = {n: l};",
     "var c = 0; for (var p = l; p; p = p.n) c++; c", "l = p = null"},
    {"array chain", "var l = null; for (var i = 0; i < N; i++) l = [l, i];",
     "var c = 0; for (var p = l; p; p = p[0]) c++; c", "l = p = null"},
    {"prototype chain",
     "var l = null; for (var i = 0; i < N; i++) { function C() {} C.prototype = {up: l}; l = new C }",
     "var c = 0; for (var p = l; p; p = p.up) c++; c", "l = p = C = null"},
    {"wide objects",
     "var l = []; for (var i = 0; i < N / 4; i++) l[i] = {a: {}, b: [{}], c: i};",
     "var c = 0; for (var i = 0; i < l.length; i++) c += (l[i].a && l[i].b[0] ? 4 : 0); c",
     "l = null"},
    {"binary tree",
     "function t(d, k) { return d ? {l: t(d - 1, k), r: t(d - 1, k)} : k ? {} : null }"
     " var depth = 0; while ((2 << depth) - 1 < N) depth++; var l = t(depth, true);",
     "function n(x) { return x.l ? 1 + n(x.l) + n(x.r) : 1 } n(l) == (2 << depth) - 1 ? N : -1",
     "l = null"},
    /* Last: what it leaves behind would count against the others. */
    {"closures and Call objects",
     "var l = null; for (var i = 0; i < N; i++)"
     " l = (function (g) { return function () { return g } })(l);",
     "var c = 0; for (var p = l; p; p = p()) c++; c", nullptr},
};

/* The script with its placeholder N (the only capital N) set to n. */
std::string WithN(const char *text, int n)
{
    std::string s(text);
    for (size_t at; (at = s.find('N')) != std::string::npos;)
        s.replace(at, 1, std::to_string(n));
    return s;
}

class GCMarkTest : public StdTest, public ::testing::WithParamInterface<uint32> {
protected:
    /* As many as the global heap's blocks allow (the script tables run
     * longer chains through `corvane js`), fewer when every allocation
     * collects. */
    int Links() const { return Stressed() ? 1200 : 2500; }
};

/* Each shape survives a collection whole, then goes once dropped; with a
 * mark stack capped at a few entries the overflow rescan must mark the same
 * things. */
TEST_P(GCMarkTest, EveryShapeSurvivesWholeAndGoesOnceDropped)
{
    js_SetGCMarkStackLimit(rt, GetParam());
    JS_GC(cx);
    uint32 before = rt->gcBytes;
    for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        int n = Links();
        if (std::string(shape.name) == "binary tree")
            n = Stressed() ? 1023 : 4095;  // 2^depth - 1 nodes
        std::string expected = std::to_string(n);
        ASSERT_EQ(Eval(WithN(shape.build, n) + " 0"), "0");
        JS_GC(cx);
        EXPECT_EQ(Eval(WithN(shape.walk, n)), expected);
        JS_GC(cx);
        EXPECT_EQ(Eval(WithN(shape.walk, n)), expected);
        if (shape.drop) {
            ASSERT_EQ(Eval(std::string(shape.drop) + "; 0"), "0");
            JS_GC(cx);
            EXPECT_LT(rt->gcBytes, before + (16u << 10));
        }
        if (GetParam() != 0) {
            EXPECT_LE(rt->gcMarkStackCapacity, GetParam());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MarkStack, GCMarkTest, ::testing::Values(0u, 1u, 3u, 64u),
                         [](const ::testing::TestParamInfo<uint32> &info) {
                             return info.param ? "cappedAt" + std::to_string(info.param)
                                               : std::string("growing");
                         });

/* With no memory for the mark stack at all, marking still finds everything
 * through the rescan. */
TEST_F(StdTest, MarkingWithoutMemoryForTheMarkStackRescans)
{
    int n = Stressed() ? 500 : 2000;
    ASSERT_EQ(Eval(WithN(kShapes[0].build, n) + " var chain = l; 0"), "0");
    ASSERT_EQ(Eval(WithN(kShapes[4].build, n) + " 0"), "0");
    js_SetGCMarkStackLimit(rt, 1);  /* lets go of the stack */
    js_SetGCMarkStackLimit(rt, 0);
    ASSERT_EQ(rt->gcMarkStack, nullptr);
    w16_SetGlobalAllocBudget(0);
    JS_GC(cx);
    w16_SetGlobalAllocBudget(-1);
    EXPECT_EQ(rt->gcMarkStackCapacity, 0u);
    EXPECT_EQ(Eval(WithN(kShapes[4].walk, n)), std::to_string(n));
    EXPECT_EQ(Eval("l = chain; " + std::string(kShapes[0].walk)), std::to_string(n));
}

/* A watch point's handler is reachable only through the watched object: it
 * runs after collections, and goes with the object, whose watch point is
 * cleared. */
TEST_F(StdTest, AWatchPointLivesAndDiesWithItsObject)
{
    ASSERT_EQ(Eval("var o = {p: 1};"
                   "o.watch('p', (function (k) { return function (id, old, v) { return v * k } })(10));"
                   "0"),
              "0");
    JS_GC(cx);
    JS_GC(cx);
    EXPECT_EQ(Eval("o.p = 2; o.p"), "20");
    EXPECT_FALSE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
    ASSERT_EQ(Eval("o = null; 0"), "0");
    JS_GC(cx);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
}

/* Objects that watch one another through their handlers form a cycle the
 * collector frees as a whole; one still reachable keeps the others. */
TEST_F(StdTest, WatchPointsReachingEachOtherAreMarkedTogether)
{
    ASSERT_EQ(Eval("var keep = (function () {"
                   "  var a = {p: 0}, b = {p: 0}, c = {p: 0};"
                   "  a.watch('p', function (id, o, v) { b.p = v; return v });"
                   "  b.watch('p', function (id, o, v) { c.p = v; return v });"
                   "  c.watch('p', function (id, o, v) { return v + 1 });"
                   "  a.seen = function () { return b.p + ':' + c.p };"
                   "  return a;"
                   "})(); 0"),
              "0");
    JS_GC(cx);
    EXPECT_EQ(Eval("keep.p = 5; keep.p + ' ' + keep.seen()"), "5 5:6");
    EXPECT_EQ(Eval("keep = null; 0"), "0");
    JS_GC(cx);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
}

/* A fresh global with a watched object, run again and again, leaves
 * neither blocks of the global heap nor things behind. */
TEST_F(JSTest, AWatchedGlobalRunAgainDoesNotGrowTheHeap)
{
    DWORD blocks = 0;
    uint32 bytes = 0;
    for (int run = 0; run < 4; run++) {
        JSObject *g = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        ASSERT_NE(g, nullptr);
        JS_SetGlobalObject(cx, g);
        ASSERT_TRUE(JS_InitStandardClasses(cx, g));
        const char src[] = "var o = {p: 1}; o.watch('p', function (i, a, n) { return n }); o.p = 2";
        jsval rval;
        ASSERT_TRUE(JS_EvaluateScript(cx, g, src, sizeof src - 1, "w.js", 1, &rval));
        JS_SetGlobalObject(cx, nullptr);
        JS_GC(cx);
        EXPECT_TRUE(PR_CLIST_IS_EMPTY(&rt->watchPointList));
        if (run == 1) {
            blocks = w16_GlobalBlockCount();
            bytes = rt->gcBytes;
        } else if (run > 1) {
            EXPECT_LE(w16_GlobalBlockCount(), blocks) << run;
            EXPECT_LE(rt->gcBytes, bytes) << run;
        }
    }
}

/* An object whose slots could not be allocated is safe for the sweep: made
 * with a budget that fails each allocation in turn, every attempt ends in
 * "out of memory" or an object, and collections after it finalize nothing
 * twice. */
TEST_F(JSTest, AnObjectWhoseConstructionFailedIsSafeForTheSweep)
{
    JSObject *proto = JS_NewObject(cx, &js_ObjectClass, nullptr, nullptr);
    ASSERT_NE(proto, nullptr);
    ASSERT_TRUE(JS_LockGCThing(cx, proto));
    int failures = 0;
    for (long budget = 0;; budget++) {
        ASSERT_LT(budget, 100);
        js_test_errors.clear();
        w16_SetGlobalAllocBudget(budget);
        JSObject *obj = JS_NewObject(cx, &js_test_recording_class, proto, nullptr);
        w16_SetGlobalAllocBudget(-1);
        if (obj)
            break;
        JS_GC(cx);
        JS_GC(cx);
        failures++;
        EXPECT_EQ(js_test_errors, std::vector<std::string>{"out of memory"});
    }
    EXPECT_GT(failures, 0);
    /* The half-built objects were never finalized as objects of their
     * class; the whole one is, once dropped. */
    EXPECT_EQ(js_test_finalized, 0);
    cx->newborn[GCX_OBJECT] = nullptr;
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 1);
}

/* Destroying a runtime finalizes and frees every thing, locked ones
 * included, a sticky lock count too. */
TEST(RuntimeEnd, FreesLockedThingsAndLeavesTheGlobalHeapAsItWas)
{
    JSRuntime *warm = JS_Init(0xFFFFFFFFu);
    JS_DestroyContext(JS_NewContext(warm, 8192));
    JS_Finish(warm);
    JS_ShutDown();
    DWORD blocks = w16_GlobalBlockCount();

    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    JSContext *cx = JS_NewContext(rt, 8192);
    ASSERT_NE(cx, nullptr);
    JS_SetErrorReporter(cx, js_test_reporter);
    js_test_errors.clear();
    js_test_finalized = 0;
    JSObject *global = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    JS_SetGlobalObject(cx, global);
    ASSERT_TRUE(JS_InitStandardClasses(cx, global));
    const char src[] = "function f() { \"aaa\".replace(/a/g, f) } f()";
    jsval rval;
    EXPECT_FALSE(JS_EvaluateScript(cx, global, src, sizeof src - 1, "r.js", 1, &rval));
    ASSERT_FALSE(js_test_errors.empty());
    EXPECT_NE(js_test_errors.back().find("too much recursion"), std::string::npos);
    JSObject *sticky = JS_NewObject(cx, &js_test_recording_class, nullptr, nullptr);
    for (int i = 0; i < 20; i++)
        ASSERT_TRUE(JS_LockGCThing(cx, sticky));
    JS_DestroyContext(cx);
    EXPECT_EQ(js_test_finalized, 0);  // the runtime lives on: locks hold
    JS_Finish(rt);
    JS_ShutDown();
    EXPECT_EQ(js_test_finalized, 1);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
