/*
 * jstest_fixture.cpp: the shared fixture and the recording class of the
 * engine's tests.
 */
#include "jstest.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "jsfun.h"
#include "jsinterp.h"

// Gives the engine tests a fresh runtime, context and global object per test, and records in
// global vectors what the engine reports and which class hooks it calls. SetUp empties those logs
// and builds the engine state, the hooks and the reporter append to the logs while a test runs,
// and TearDown takes the state down in reverse. Since the logs are shared by the whole process,
// two fixtures cannot be in use at the same time.
std::vector<std::string> js_test_errors;
std::vector<bool> js_test_error_has_report;
std::vector<std::string> js_test_hooks;
int js_test_finalized;

void js_test_reporter(JSContext *, const char *message, JSErrorReport *report)
{
    js_test_errors.push_back(message);
    js_test_error_has_report.push_back(report != nullptr);
}

void ExpectSame(jsdouble actual, jsdouble expected, const std::string &what)
{
    // NaN is unequal to itself and -0 == 0 holds, so a plain comparison would miss both; hence
    // isnan and signbit.
    if (isnan(expected))
        EXPECT_TRUE(isnan(actual)) << what;
    else
        EXPECT_TRUE(actual == expected && signbit(actual) == signbit(expected))
            << what << ": " << actual << " vs " << expected;
}

std::string js_test_text(JSContext *cx, jsval v)
{
    if (JSVAL_IS_INT(v))
        return std::to_string(JSVAL_TO_INT(v));
    // Switches the reporter off during the conversion, so a failure shows as "?" and leaves no
    // entry in js_test_errors.
    JSErrorReporter older = JS_SetErrorReporter(cx, nullptr);
    JSString *str = JS_ValueToString(cx, v);
    JS_SetErrorReporter(cx, older);
    return str ? JS_GetStringBytes(str) : "?";
}

static void log_hook(JSContext *cx, const char *what, jsval id)
{
    js_test_hooks.push_back(std::string(what) + " " + js_test_text(cx, id));
}

// Like the del, get and set hooks below, logs the id and succeeds without touching the value, so
// logging does not change what the operation yields.
static JSBool rec_add(JSContext *cx, JSObject *, jsval id, jsval *)
{
    log_hook(cx, "add", id);
    return JS_TRUE;
}

static JSBool rec_del(JSContext *cx, JSObject *, jsval id, jsval *)
{
    log_hook(cx, "del", id);
    return JS_TRUE;
}

static JSBool rec_get(JSContext *cx, JSObject *, jsval id, jsval *)
{
    log_hook(cx, "get", id);
    return JS_TRUE;
}

static JSBool rec_set(JSContext *cx, JSObject *, jsval id, jsval *)
{
    log_hook(cx, "set", id);
    return JS_TRUE;
}

static JSBool rec_enumerate(JSContext *, JSObject *)
{
    js_test_hooks.push_back("enumerate");
    return JS_TRUE;
}

static JSBool rec_resolve(JSContext *cx, JSObject *, jsval id)
{
    log_hook(cx, "resolve", id);
    return JS_TRUE;
}

// Logs the wanted type, then leaves the conversion to the stub, so objects convert as they would
// without the hook.
static JSBool rec_convert(JSContext *cx, JSObject *obj, JSType type, jsval *vp)
{
    js_test_hooks.push_back(std::string("convert ") + JS_GetTypeName(cx, type));
    return JS_ConvertStub(cx, obj, type, vp);
}

// Runs inside a collection, so it touches just the C++ logs and calls nothing in the engine.
static void rec_finalize(JSContext *, JSObject *)
{
    js_test_hooks.push_back("finalize");
    js_test_finalized++;
}

JSClass js_test_recording_class = {
    "Recording", 0, rec_add, rec_del, rec_get, rec_set, rec_enumerate, rec_resolve,
    rec_convert, rec_finalize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

/* New-style resolve: defines "lazy" = 42 on the object itself. */
static JSBool rec_new_resolve(JSContext *cx, JSObject *obj, jsval id, uintn flags,
                              JSObject **objp)
{
    // The flags become part of the entry: flags 1 and the id "lazy" are logged as "resolve/1
    // lazy".
    log_hook(cx, ("resolve/" + std::to_string(flags)).c_str(), id);
    // An id may also be an integer, so the tag is tested before the value is read as a string.
    if (JSVAL_IS_STRING(id) && !strcmp(JS_GetStringBytes(JSVAL_TO_STRING(id)), "lazy")) {
        if (!JS_DefineProperty(cx, obj, "lazy", INT_TO_JSVAL(42), nullptr, nullptr,
                               JSPROP_ENUMERATE))
            return JS_FALSE;
        *objp = obj;
    }
    return JS_TRUE;
}

// The flag and the cast belong together: JSCLASS_NEW_RESOLVE makes the engine call the hook with
// five arguments, while the slot's type is that of the older three-argument hook.
JSClass js_test_resolving_class = {
    "Resolving", JSCLASS_NEW_RESOLVE, rec_add, rec_del, rec_get, rec_set, rec_enumerate,
    (JSResolveOp)(void (*)(void))rec_new_resolve, rec_convert, rec_finalize, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

// Made of stubs, so work on the global object leaves no entries in js_test_hooks.
JSClass js_test_global_class = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

/* The fixture. */

void JSTest::SetUp()
{
    // Cleared first, since the teardown of an earlier test may have finalized recording objects
    // and logged them.
    js_test_errors.clear();
    js_test_error_has_report.clear();
    js_test_hooks.clear();
    js_test_finalized = 0;
    rt = JS_Init(0xFFFFFFFFu);
    ASSERT_NE(rt, nullptr);
    if (stressLevel >= 0)
        JS_SetGCStress(rt, (uint16)stressLevel);
    cx = JS_NewContext(rt, 8192);
    ASSERT_NE(cx, nullptr);
    JS_SetErrorReporter(cx, js_test_reporter);
    global = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_NE(global, nullptr);
    JS_SetGlobalObject(cx, global);
}

// Also runs after a SetUp that stopped at a failed assertion, so either pointer may be null. The
// context goes before the runtime it belongs to.
void JSTest::TearDown()
{
    if (cx)
        JS_DestroyContext(cx);
    if (rt)
        JS_Finish(rt);
    JS_ShutDown();
}

void StdTest::SetUp()
{
    JSTest::SetUp();
    ASSERT_TRUE(JS_InitStandardClasses(cx, global));
}

std::string StdTest::Eval(const std::string &source)
{
    jsval rval;
    // The length is passed in 16 bits, so the source must be shorter than 65536 bytes.
    if (!JS_EvaluateScript(cx, global, source.data(), (uint16)source.size(), "test.js", 1, &rval))
        return "error: " + (js_test_errors.empty() ? "" : js_test_errors.back());
    return js_test_text(cx, rval);
}

jsid JSTest::Id(const char *name)
{
    return ATOM_TO_JSID(js_Atomize(cx, name, (uint16)strlen(name), 0));
}

jsval JSTest::Str(const char *text)
{
    return Keep(STRING_TO_JSVAL(JS_NewStringCopyZ(cx, text)));
}

jsval JSTest::Keep(jsval v)
{
    // JSVAL_NULL is tagged like an object but points at nothing to lock; integers and booleans
    // have no thing either. NewObject relies on this when the engine gives it no object.
    if (JSVAL_IS_GCTHING(v) && v != JSVAL_NULL) {
        EXPECT_TRUE(JS_LockGCThing(cx, JSVAL_TO_GCTHING(v)));
    }
    return v;
}

JSObject *JSTest::NewObject(JSObject *proto)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, proto, nullptr);
    Keep(OBJECT_TO_JSVAL(obj));
    return obj;
}

// Fails without calling when the property cannot be read; otherwise obj is also the function's
// this object.
JSBool JSTest::Call(JSObject *obj, const char *name, std::vector<jsval> args, jsval *rval)
{
    jsval fval;
    if (!JS_GetProperty(cx, obj, name, &fval))
        return JS_FALSE;
    return js_CallFunctionValue(cx, obj, fval, (uintn)args.size(), args.data(), rval);
}

// The object is not locked, so a collection may finalize it and raise js_test_finalized; pass it
// to Keep if it has to survive.
JSObject *JSTest::NewRecording()
{
    return JS_NewObject(cx, &js_test_recording_class, nullptr, nullptr);
}
