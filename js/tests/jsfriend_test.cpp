// The friend interface as a library built with the engine sees it: through
// the public headers alone, the fields the script-Java bridge keeps in the
// engine's records, the frames it reads, the interpreter hooks it installs
// and the reports it hands on.
#include <ecmavm16/jsfriend.h>

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// clang-format off
JSClass global_class = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};
// clang-format on

// What the hooks and the reporter saw, in order.
std::vector<std::string> events;
void *const annotation_mark = &events;

void record_report(JSContext *, const char *message, JSErrorReport *report)
{
    events.push_back(std::string("report ") + message + (report ? " with report" : ""));
}

void destroy_context_hook(JSContext *cx)
{
    events.push_back(*js_GetJavaErrorList(cx) ? "context with errors" : "context");
}

void destroy_script_hook(JSContext *, JSScript *script)
{
    void *slot = *js_GetScriptBridgeSlot(script);
    events.push_back(slot == annotation_mark ? "script with slot" : "script");
}

void call_ended_hook(JSContext *, JSStackFrame *fp)
{
    events.push_back(js_GetRawFrameAnnotation(fp) == annotation_mark ? "call ended annotated"
                                                                     : "call ended");
}

JSInterpreterHooks bridge_hooks = {destroy_context_hook, destroy_script_hook, call_ended_hook};

// A native that reads the frames as the bridge does: its own (no script),
// then its caller's script and file name; it annotates its own frame.
JSBool read_frames(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    JSStackFrame *iterator = nullptr;
    JSStackFrame *own = JS_FrameIterator(cx, &iterator);
    events.push_back(JS_GetFrameScript(cx, own) ? "native frame with a script" : "native frame");
    JS_SetFrameAnnotation(cx, own, annotation_mark);
    // Without principals the checked read gives nothing; the bridge's does.
    events.push_back(JS_GetFrameAnnotation(cx, own) ? "checked annotation"
                                                    : "no checked annotation");
    events.push_back(js_GetRawFrameAnnotation(own) == annotation_mark ? "raw annotation" : "none");
    JSStackFrame *caller = JS_FrameIterator(cx, &iterator);
    JSScript *script = caller ? JS_GetFrameScript(cx, caller) : nullptr;
    events.push_back(std::string("caller ") + (script ? JS_GetScriptFilename(cx, script) : "none"));
    return JS_TRUE;
}

class FriendTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        events.clear();
        rt = JS_Init(0xFFFFFFFFu);
        ASSERT_NE(rt, nullptr);
        cx = JS_NewContext(rt, 8192);
        ASSERT_NE(cx, nullptr);
        JS_SetErrorReporter(cx, record_report);
        global = JS_NewObject(cx, &global_class, nullptr, nullptr);
        ASSERT_NE(global, nullptr);
        JS_SetGlobalObject(cx, global);
        js_SetInterpreterHooks(&bridge_hooks);
    }
    void TearDown() override
    {
        js_SetInterpreterHooks(nullptr);
        if (cx)
            JS_DestroyContext(cx);
        JS_Finish(rt);
        JS_ShutDown();
    }

    JSRuntime *rt = nullptr;
    JSContext *cx = nullptr;
    JSObject *global = nullptr;
};

TEST_F(FriendTest, EachContextHasItsOwnJavaErrorList)
{
    JSContext *other = JS_NewContext(rt, 8192);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(*js_GetJavaErrorList(cx), nullptr);
    EXPECT_EQ(*js_GetJavaErrorList(other), nullptr);
    int record = 0;
    *js_GetJavaErrorList(cx) = &record;
    EXPECT_EQ(*js_GetJavaErrorList(cx), &record);
    EXPECT_EQ(*js_GetJavaErrorList(other), nullptr);
    JS_DestroyContext(other);
    JS_DestroyContext(cx); // the hook runs before the context's parts go
    cx = nullptr;
    EXPECT_EQ(events, (std::vector<std::string>{"context", "context with errors"}));
}

TEST_F(FriendTest, AScriptsBridgeSlotIsEmptyUntilTheBridgeFillsIt)
{
    const char *source = "1";
    JSScript *kept = JS_CompileScript(cx, global, source, 1, "kept.js", 1);
    JSScript *plain = JS_CompileScript(cx, global, source, 1, "plain.js", 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*js_GetScriptBridgeSlot(kept), nullptr);
    *js_GetScriptBridgeSlot(kept) = annotation_mark;
    EXPECT_EQ(*js_GetScriptBridgeSlot(plain), nullptr);
    JS_DestroyScript(cx, kept);
    JS_DestroyScript(cx, plain);
    EXPECT_EQ(events, (std::vector<std::string>{"script with slot", "script"}));
}

TEST_F(FriendTest, FramesReadFromANativeAndTheEndOfAnAnnotatedCall)
{
    ASSERT_NE(JS_DefineFunction(cx, global, "readFrames", read_frames, 0, 0), nullptr);
    const char *source = "readFrames(); readFrames()";
    jsval rval;
    ASSERT_TRUE(JS_EvaluateScript(cx, global, source, (uint16)strlen(source), "page.js", 1, &rval));
    std::vector<std::string> once = {"native frame", "no checked annotation", "raw annotation",
                                     "caller page.js", "call ended annotated"};
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("script"); // the evaluated script, destroyed after its run
    EXPECT_EQ(events, expected);
    JSStackFrame *iterator = nullptr;
    EXPECT_EQ(JS_FrameIterator(cx, &iterator), nullptr); // no script runs now
}

TEST_F(FriendTest, AReportHandedOnReachesTheReporterOnce)
{
    JSErrorReport report;
    memset(&report, 0, sizeof report);
    js_ReportErrorAgain(cx, "saved error", &report);
    js_ReportErrorAgain(cx, "without a report", nullptr);
    js_ReportErrorAgain(cx, nullptr, &report); // nothing to report
    EXPECT_EQ(events, (std::vector<std::string>{"report saved error with report",
                                                "report without a report"}));
}

} // namespace
