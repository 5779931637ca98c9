/*
 * jstest.h: shared fixture of the engine's tests.
 *
 * JSTest makes a runtime, a context with an error reporter that records
 * every message (and whether a report record came with it), and a global
 * object.  The recording class logs each of its hooks with the id it gets,
 * so tests can check the order in which the object operations call them.
 */
#ifndef JS_TESTS_JSTEST_H
#define JS_TESTS_JSTEST_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ecmavm16/jsapi.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsscope.h"
#include "jsstr.h"

/* Messages reported on the test's context, in order. */
extern std::vector<std::string> js_test_errors;
/* Whether each report came with a report record. */
extern std::vector<bool> js_test_error_has_report;
/* Hook calls of the recording class: "get 5", "add x", "finalize" ... */
extern std::vector<std::string> js_test_hooks;
/* Objects of the recording class finalized so far. */
extern int js_test_finalized;

extern JSClass js_test_global_class;
extern JSClass js_test_recording_class;
/* The recording class with a new-style resolve hook that defines "lazy". */
extern JSClass js_test_resolving_class;

void js_test_reporter(JSContext *cx, const char *message, JSErrorReport *report);

/* The text of an id or value for logs and checks. */
std::string js_test_text(JSContext *cx, jsval v);

/* Expects actual to be expected, NaN for NaN and -0 for -0. */
void ExpectSame(jsdouble actual, jsdouble expected, const std::string &what);

class JSTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Interns a name as an id. */
    jsid Id(const char *name);
    /* A new string value, locked for the test's life (the tests also run
     * with the collector stressed, JS_GC_STRESS=1). */
    jsval Str(const char *text);
    /* Locks the thing a value points at; returns the value. */
    jsval Keep(jsval v);
    /* True when the collector runs at every allocation. */
    bool Stressed() const { return rt->gcStress != 0; }
    /* Calls a function-valued property of obj. */
    JSBool Call(JSObject *obj, const char *name, std::vector<jsval> args, jsval *rval);
    /* A new object of the recording class with no prototype. */
    JSObject *NewRecording();
    /* A new object of the global class, locked for the test's life (a
     * local holding it is no root). */
    JSObject *NewObject(JSObject *proto = nullptr);

    /* The collector's stress level SetUp gives the runtime before anything
     * is allocated, or -1 to keep the one JS_GC_STRESS asks for. */
    int stressLevel = -1;
    JSRuntime *rt = nullptr;
    JSContext *cx = nullptr;
    JSObject *global = nullptr;
};

/* JSTest with the standard classes on the global object. */
class StdTest : public JSTest {
protected:
    void SetUp() override;

    /* Runs source on the global object: the result's text, or "error: "
     * and the last message reported. */
    std::string Eval(const std::string &source);
};

#endif
