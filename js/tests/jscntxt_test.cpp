// Runtime and context life, the context list, versions and error reporting.
#include "jstest.h"

#include <string.h>

#include <win16/memory.h>
#include <win16/module.h>

#include "jsinterp.h"
#include "jsscript.h"

// Atom state belongs to the runtime, not to a context: JS_Init leaves it empty, the first
// JS_NewContext fills it and the last JS_DestroyContext tears it down. The third context shows
// that a runtime emptied this way can be populated again before JS_Finish.
TEST(JSContextLife, FirstContextMakesAtomsAndLastOneDestroysThem)
{
    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->atomState.table, nullptr);

    JSContext *a = JS_NewContext(rt, 8192);
    ASSERT_NE(a, nullptr);
    JSAtom *lengthAtom = rt->atomState.lengthAtom;
    ASSERT_NE(lengthAtom, nullptr);
    EXPECT_EQ(std::string(JS_GetStringBytes(ATOM_TO_STRING(rt->atomState.typeAtoms[2]))),
              "function");
    EXPECT_TRUE(lengthAtom->flags & ATOM_PINNED);

    JSContext *b = JS_NewContext(rt, 4096);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rt->atomState.lengthAtom, lengthAtom);  // shared, not remade
    JS_DestroyContext(b);
    EXPECT_NE(rt->atomState.table, nullptr);

    JS_DestroyContext(a);
    EXPECT_EQ(rt->atomState.table, nullptr);
    EXPECT_EQ(rt->gcBytes, 0u);  // the last collection freed the unpinned atoms' strings

    JSContext *c = JS_NewContext(rt, 8192);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(rt->atomState.table, nullptr);
    // The first type atom gets number 0 again, so numbering restarts with the new table instead of
    // going on from the destroyed one.
    EXPECT_EQ(rt->atomState.typeAtoms[0]->number, 0u);  // fresh counter
    JS_DestroyContext(c);
    JS_Finish(rt);
}

/* Scripts that leave things for the end of the engine to take: a RegExp
 * holds its source string locked until the RegExp is finalized, so the last
 * collection finds the source only after its own finalizers ran; a for-in
 * loop left early keeps its enumeration state in an iterator that dies with
 * the enumerated object. */
TEST(JSContextLife, TheEndOfTheEngineLeavesNoThingAndNoBlock)
{
    struct ScriptCase {
        const char *what;
        const char *source;
    } const cases[] = {
        {"plain objects", "var o = {a: 1, b: [2, 3]}; o.c = o.a + 'x';"},
        {"regular-expression literals, matched and failing",
         "var r = /a+b/g; r.exec('xaab'); /c/.test('c'); /b+/.test();"},
        {"RegExp objects made by the constructor and by string methods",
         "new RegExp('x*', 'g'); 'axb'.match(/x/); 'a,b'.split(','); 'abc'.replace(/b/, 'd');"},
        {"a for-in loop left by break",
         "var o = {a: 1, b: 2}; for (var k in o) break;"},
        {"a for-in loop left inside a prototype's enumeration",
         "var p = {a: 1, b: 2}; var o = {c: 3}; o.__proto__ = p;"
         " for (var k in o) if (k == 'a') break;"},
        {"a for-in loop left by a failure",
         "var o = {a: 1}; for (var k in o) undefined.x;"},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.what);
        JS_ShutDown();  // the library's byte cache, left by anything before
        // The baseline is taken anew for each case, after the cache is dropped, so blocks left by
        // earlier tests or cases are not counted against this one.
        DWORD blocks = w16_GlobalBlockCount();
        JSRuntime *rt = JS_Init(0xFFFFFFFFu);
        ASSERT_NE(rt, nullptr);
        JSContext *cx = JS_NewContext(rt, 8192);
        ASSERT_NE(cx, nullptr);
        JSObject *global = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        ASSERT_NE(global, nullptr);
        ASSERT_TRUE(JS_InitStandardClasses(cx, global));
        jsval rval;
        // The result is left unchecked because the last case fails on purpose at undefined.x; only
        // what the run leaves behind matters.
        JS_EvaluateScript(cx, global, c.source, (uint16)strlen(c.source), "leak", 1, &rval);
        JS_DestroyContext(cx);
        // This has to be read between the last JS_DestroyContext, whose collection empties the
        // heap, and JS_Finish, which ends the runtime that rt points to.
        EXPECT_EQ(rt->gcBytes, 0u);
        JS_Finish(rt);
        // The run may have filled the library's byte cache again, and that outlives the runtime;
        // it must go before the count can return to the baseline.
        JS_ShutDown();
        EXPECT_EQ(w16_GlobalBlockCount(), blocks);
    }
}

TEST(JSContextLife, IteratorWalksContextsInCreationOrder)
{
    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    JSContext *a = JS_NewContext(rt, 8192), *b = JS_NewContext(rt, 8192),
              *c = JS_NewContext(rt, 8192);
    std::vector<JSContext *> seen;
    JSContext *iter = nullptr, *acx;
    // The iterator keeps its place in iter between calls: null on entry starts at the oldest
    // context, and a null answer ends the walk.
    while ((acx = JS_ContextIterator(rt, &iter)) != nullptr)
        seen.push_back(acx);
    EXPECT_EQ(seen, (std::vector<JSContext *>{a, b, c}));

    JS_DestroyContext(b);
    seen.clear();
    // Null asks for a fresh walk. With b taken out of the middle, the list must still lead from a
    // to c.
    iter = nullptr;
    while ((acx = JS_ContextIterator(rt, &iter)) != nullptr)
        seen.push_back(acx);
    EXPECT_EQ(seen, (std::vector<JSContext *>{a, c}));
    JS_DestroyContext(a);
    JS_DestroyContext(c);
    JS_Finish(rt);
}

TEST_F(JSTest, DestroyingOneContextCollectsTheSharedHeap)
{
    JSContext *other = JS_NewContext(rt, 8192);
    ASSERT_NE(other, nullptr);
    // Nothing but the newborn slot of the context "other" refers to this object, so it lives
    // exactly as long as that context protects it.
    JSObject *obj = JS_NewObject(other, &js_test_recording_class, nullptr, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(js_test_finalized, 0);
    // The collection covers the runtime's whole heap and runs although cx is still alive, so the
    // finalizer does not wait for the last context to go.
    JS_DestroyContext(other);  // its newborn object is no root any more
    EXPECT_EQ(js_test_finalized, 1);
}

// JS_SetVersion answers the version it replaces, so each call also proves what the previous one
// set. Opcodes 72 and 73 belong to version 1.2 alone; going on to 1.3 or back to the default
// restores 18 and 19.
TEST_F(JSTest, VersionChoosesEqualityOpcodes)
{
    EXPECT_EQ(JS_GetVersion(cx), JSVERSION_DEFAULT);
    EXPECT_EQ(cx->jsop_eq, 18);
    EXPECT_EQ(cx->jsop_ne, 19);
    EXPECT_EQ(JS_SetVersion(cx, JSVERSION_1_2), JSVERSION_DEFAULT);
    EXPECT_EQ(cx->jsop_eq, 72);
    EXPECT_EQ(cx->jsop_ne, 73);
    EXPECT_EQ(JS_SetVersion(cx, JSVERSION_1_3), JSVERSION_1_2);
    EXPECT_EQ(cx->jsop_eq, 18);
    EXPECT_EQ(JS_SetVersion(cx, JSVERSION_DEFAULT), JSVERSION_1_3);
    EXPECT_EQ(cx->jsop_ne, 19);
}

TEST_F(JSTest, SecondErrorReplacesTheFirstCopy)
{
    JS_ReportError(cx, "first %s", "error");
    ASSERT_EQ(js_test_errors.size(), 1u);
    EXPECT_EQ(js_test_errors[0], "first error");
    // The context owns this copy and replaces it at the next report, so firstCopy may be read only
    // until the second JS_ReportError; the later check goes through cx->lastMessage again.
    const char *firstCopy = cx->lastMessage;
    EXPECT_STREQ(firstCopy, "first error");

    JS_ReportError(cx, "second %ld", (long)2);
    ASSERT_EQ(js_test_errors.size(), 2u);
    EXPECT_EQ(js_test_errors[1], "second 2");
    EXPECT_STREQ(cx->lastMessage, "second 2");

    JS_ReportOutOfMemory(cx);
    EXPECT_EQ(js_test_errors.back(), "out of memory");
}

/* With the heap exhausted, neither the message's text nor its copy can be
 * made: the reporter still hears "out of memory", and a script that runs
 * out ends with that report, not in silence. */
TEST_F(StdTest, AnExhaustedHeapStillReportsOutOfMemory)
{
    const char source[] = "var o = {};\nfor (var i = 0; i < 100000; i++) o['p' + i] = [i];";
    // Compilation comes before the limit is set, so it is the running script, not the compiler,
    // that meets the exhausted heap.
    JSScript *script = JS_CompileScript(cx, global, source, sizeof source - 1, "full.js", 1);
    ASSERT_NE(script, nullptr);
    jsval rval;
    w16_SetGlobalHeapLimit(1);  // no more memory from the global heap
    JSBool ok = JS_ExecuteScript(cx, global, script, &rval);
    JS_ReportError(cx, "%s", "formatted");
    // Zero lifts the limit. This comes before the assertions, since a failing ASSERT returns at
    // once and would leave the following tests without memory.
    w16_SetGlobalHeapLimit(0);
    EXPECT_FALSE(ok);
    // The first of the last two reports comes from the script's own failure, the second from
    // JS_ReportError, whose text "formatted" could not be built and is replaced.
    ASSERT_GE(js_test_errors.size(), 2u);
    EXPECT_EQ(js_test_errors[js_test_errors.size() - 2], "out of memory");
    EXPECT_EQ(js_test_errors.back(), "out of memory");
    JS_DestroyScript(cx, script);
}

TEST_F(JSTest, ErrorsWithoutReporterAreSilentButFail)
{
    // Setting a reporter answers the one it replaces, here the reporter the fixture installed.
    EXPECT_EQ(JS_SetErrorReporter(cx, nullptr), js_test_reporter);
    JSBool found;
    uintn attrs;
    JS_ReportError(cx, "nobody hears %s", "this");
    EXPECT_STREQ(cx->lastMessage, "nobody hears this");  // still kept for the host
    EXPECT_FALSE(JS_AliasProperty(cx, global, "missing", "alias"));
    EXPECT_TRUE(js_test_errors.empty());
    // A missing property is no failure for this call: it succeeds and says so through found,
    // whereas JS_AliasProperty above fails on the same name.
    EXPECT_TRUE(JS_GetPropertyAttributes(cx, global, "missing", &attrs, &found));
    EXPECT_FALSE(found);
}

TEST_F(JSTest, ErrorsCarryAReportOnlyWhileAScriptRuns)
{
    JS_ReportError(cx, "no script");
    ASSERT_EQ(js_test_error_has_report.size(), 1u);
    EXPECT_FALSE(js_test_error_has_report[0]);

    // A frame running a script at some instruction: the report names the
    // script's file and line.
    static JSErrorReport seen;
    // The reporter is a plain function pointer, so the lambda can capture nothing; that is why
    // seen is static.
    JS_SetErrorReporter(cx, [](JSContext *, const char *, JSErrorReport *report) {
        ASSERT_NE(report, nullptr);
        seen = *report;
    });
    // A frame built by hand is enough for the report. Its pc stands at the first byte of the code,
    // so the line reported is the script's starting line, 12.
    jsbytecode code[1] = {0};
    JSScript script = {};
    script.code = code;
    script.filename = (char *)"page.js";
    script.lineno = 12;
    JSStackFrame frame = {};
    frame.script = &script;
    frame.pc = code;
    cx->fp = &frame;
    JS_ReportError(cx, "in a script");
    // The frame, script and code live on this function's stack, so the context must let go of them
    // before the test returns and the fixture tears down.
    cx->fp = nullptr;
    EXPECT_STREQ(seen.filename, "page.js");
    EXPECT_EQ(seen.lineno, 12);
    EXPECT_EQ(seen.linebuf, nullptr);
    EXPECT_EQ(seen.uctokenptr, nullptr);
}

TEST_F(JSTest, InterpreterHookSeesContextDestruction)
{
    static JSContext *destroyed;
    static JSInterpreterHooks hooks = {[](JSContext *acx) { destroyed = acx; }, nullptr,
                                       nullptr};
    // The hooks are set without naming a context or runtime, so they stay in force until replaced;
    // the null call below keeps them from seeing contexts that later tests destroy.
    js_SetInterpreterHooks(&hooks);
    JSContext *other = JS_NewContext(rt, 1024);
    JS_DestroyContext(other);
    js_SetInterpreterHooks(nullptr);
    // The context is gone by now, so its pointer is only compared, not followed.
    EXPECT_EQ(destroyed, other);
}

TEST_F(JSTest, ContextPrivateAndGlobal)
{
    int token;
    EXPECT_EQ(JS_GetContextPrivate(cx), nullptr);
    // Only the address of token matters; the context stores the pointer for the host, and the
    // uninitialized value is not read here.
    JS_SetContextPrivate(cx, &token);
    EXPECT_EQ(JS_GetContextPrivate(cx), &token);
    EXPECT_EQ(JS_GetRuntime(cx), rt);
    EXPECT_EQ(JS_GetGlobalObject(cx), global);
    // A scope chain belongs to a running frame, and none is running here, although the global
    // object is already set.
    EXPECT_EQ(JS_GetScopeChain(cx), nullptr);
}

TEST(JSLibrary, RegisteredWithItsExportsAndTrivialEntry)
{
    HINSTANCE module = GetModuleHandle("ECMAVM16.DLL");
    ASSERT_NE(module, 0);
    // Neither letter case nor a missing extension makes a different module: both spellings lead to
    // the same handle.
    EXPECT_EQ(LoadLibrary("ecmavm16"), module);
    // The engine's exports are found under their C names with a leading underscore, while WEP, the
    // exit procedure Windows expects of a library, goes without one.
    EXPECT_EQ(GetProcAddress(module, "_JS_Init"), (FARPROC)JS_Init);
    EXPECT_EQ(GetProcAddress(module, "_JS_NewContext"), (FARPROC)JS_NewContext);
    auto wep = (intn(*)(intn))GetProcAddress(module, "WEP");
    ASSERT_NE(wep, nullptr);
    EXPECT_EQ(wep(0), 1);
    // This balances the LoadLibrary above; GetModuleHandle takes no reference, so one use remains.
    FreeLibrary(module);
    EXPECT_EQ(GetModuleUsage(module), 1);  // still held by the program
}
