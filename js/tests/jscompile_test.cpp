/*
 * jscompile_test.cpp: the embedding interface's compile, evaluate and call
 * exports, the standard classes, and what natives ask about the running
 * frame.
 */
#include "jstest.h"

#include <string.h>

#include "jsfun.h"
#include "jsscript.h"

namespace {

using EmbeddingTest = StdTest;

TEST_F(EmbeddingTest, EvaluateScriptAnswersTheLastValue)
{
    jsval rval;
    ASSERT_TRUE(JS_EvaluateScript(cx, global, "1+2", 3, "api.js", 1, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(3));
    std::u16string text = u"var s = 'x'; s + s";
    // The length counts 16-bit units, not bytes, and is held in a uint16, as in the narrow form.
    ASSERT_TRUE(JS_EvaluateUCScript(cx, global, (const jschar *)text.data(),
                                    (uint16)text.size(), "api.js", 1, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "xx");
    /* A failure is reported and answers false. */
    EXPECT_EQ(Eval("nosuch + 1"), "error: nosuch is not defined");
    // A script that does not compile fails the same way as one that fails while running: the
    // message reaches the reporter and Eval shows it after "error: ".
    EXPECT_EQ(Eval("x = ;"), "error: syntax error");
    /* The length counts what is compiled. */
    ASSERT_TRUE(JS_EvaluateScript(cx, global, "1+2; garbage (", 3, "api.js", 1, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(3));
}

/* Scripts up to the interface's 65,535 characters compile whole, in both
 * widths, even where their code and the widened source pass 64 KB: a
 * script of statements, one of a function's body and one of functions. */
TEST_F(EmbeddingTest, ScriptsOfSixtyKilobytesCompileAndRun)
{
    // Each source is head, then line repeated, then tail. Only line goes through snprintf, so it
    // writes a percent sign as %%, while the tail's single % is copied as it stands.
    struct Case {
        const char *head, *line, *tail;
        std::string expect;
    } cases[] = {
        {"var o = {b: {}}, s = 0;\n", "o.b[%d] = %d; s = (s + o.b[%d] * 3) %% 1000;\n",
         "s + ':' + o.b[1]", ""},
        {"function f() { var t = 0;\n", "  if (t > %d) t = t - %d; else t = t + %d;\n",
         "return t; }\nf()", ""},
        {"var fs = [];\n", "function f%d(x) { return x + %d; } fs[%d] = f%d;\n",
         "var t = 0; for (var i = 0; i < fs.length; i++) t = fs[i](t) % 100000; t", ""},
    };
    for (Case &c : cases) {
        std::string source = c.head;
        int lines = 0;
        char buf[200];
        // The loop stops at or just past 61,000 characters. A line is at most 199 characters, so
        // the tail fits easily into the 4,535 or so left before the uint16 length would overflow.
        while (source.size() < 61000) {
            // The same index is passed four times because the templates use three or four of them;
            // printf ignores the surplus. With lines at 7 the first template gives "o.b[7] = 7; s
            // = (s + o.b[7] * 3) % 1000;".
            snprintf(buf, sizeof buf, c.line, lines, lines, lines, lines);
            source += buf;
            lines++;
        }
        source += c.tail;
        ASSERT_LE(source.size(), 65535u);
        jsval rval;
        ASSERT_TRUE(JS_EvaluateScript(cx, global, source.data(), (uint16)source.size(),
                                      "big.js", 1, &rval))
            << c.head << (js_test_errors.empty() ? "" : js_test_errors.back());
        // The source is plain ASCII, so widening each char to one unit gives the same program with
        // the same length.
        std::u16string wide(source.begin(), source.end());
        jsval urval;
        ASSERT_TRUE(JS_EvaluateUCScript(cx, global, (const jschar *)wide.data(),
                                        (uint16)wide.size(), "big.js", 1, &urval));
        // Both runs share one global, but each head or declaration sets its variables anew, so the
        // second run does not build on the first. In the last case every function adds its own
        // index, which makes the result the sum of the indices modulo 100000.
        EXPECT_EQ(js_test_text(cx, rval), js_test_text(cx, urval)) << c.head;
        EXPECT_NE(js_test_text(cx, rval), "?");
    }
}

/* A string literal may be as long as the longest script the embedding
 * interface compiles (in either quoting; an escape is one unit); a literal
 * past the string limit, through the long form, is reported as out of
 * memory. */
TEST_F(EmbeddingTest, StringLiteralsUpToTheStringLimitCompile)
{
    // Here units counts repetitions of unit, which is also the expected s.length. The escape takes
    // six source characters but makes one unit: 10,000 of them fill 60,000 characters of source
    // and give a length of 10,000.
    struct Case {
        const char *quote;
        const char *unit;
        size_t units;
        bool fits;
    } cases[] = {
        {"'", "x", 65500, true},   {"\"", "y", 65500, true}, {"'", "\\u00e9", 10000, true},
        {"'", "x", 32767, true},   {"'", "x", JSSTRING_MAX + 1, false},
    };
    for (const Case &c : cases) {
        std::string literal;
        for (size_t i = 0; i < c.units; i++)
            literal += c.unit;
        // The text around the literal adds 20 characters, quotes included, so 65,500 units make a
        // source of 65,520, still within the 65,535 of the short form.
        std::string source = "var s = " + std::string(c.quote) + literal + c.quote + ";\ns.length";
        // Errors are dropped per case, so that the last message checked below can only come from
        // this literal.
        js_test_errors.clear();
        jsval rval;
        JSBool ok;
        // The short form takes its length as a uint16, which would cut a larger size and compile
        // only part of the source; longer text therefore goes through the form with a wider
        // length.
        if (source.size() <= 65535) {
            ok = JS_EvaluateScript(cx, global, source.data(), (uint16)source.size(), "lit.js", 1,
                                   &rval);
        } else {
            std::u16string wide(source.begin(), source.end());
            ok = js_EvaluateLongUCScript(cx, global, (const jschar *)wide.data(), wide.size(),
                                         "lit.js", 1, &rval);
        }
        if (c.fits) {
            ASSERT_TRUE(ok) << c.units << (js_test_errors.empty() ? "" : js_test_errors.back());
            EXPECT_EQ(rval, INT_TO_JSVAL((int)c.units));
        } else {
            EXPECT_FALSE(ok);
            ASSERT_FALSE(js_test_errors.empty());
            EXPECT_NE(js_test_errors.back().find("out of memory"), std::string::npos)
                << js_test_errors.back();
        }
    }
}

TEST_F(EmbeddingTest, AScriptRunsAgainUntilDestroyed)
{
    // The variable n lives on the global object between runs. The first run finds it declared but
    // undefined and answers 1; the second finds the number 1 and answers 2.
    const char *text = "var n = (typeof n == 'number') ? n + 1 : 1; n";
    JSScript *script = JS_CompileScript(cx, global, text, (uint16)strlen(text), "api.js", 1);
    ASSERT_NE(script, nullptr);
    jsval rval;
    ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(1));
    ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(2));
    EXPECT_STREQ(script->filename, "api.js");
    // Running a script does not use it up or take it over, so the caller still has to destroy it.
    JS_DestroyScript(cx, script);
}

TEST_F(EmbeddingTest, CompiledFunctionsReadTheirArgumentsByName)
{
    const char *args[] = {"a", "b"};
    // Besides answering the JSFunction, this defines "add" on the global object, which is what
    // lets JS_CallFunctionName and the script below find it. The 18 is the length of the body
    // text.
    JSFunction *fun = JS_CompileFunction(cx, global, "add", 2, args, "return a * 10 + b;", 18,
                                         "api.js", 1);
    ASSERT_NE(fun, nullptr);
    EXPECT_STREQ(JS_GetFunctionName(fun), "add");
    // Arguments bind by position to the names in args: a is 4 and b is 2, so the body gives 4 * 10
    // + 2 = 42. Swapped, they would give 24.
    jsval argv[2] = {INT_TO_JSVAL(4), INT_TO_JSVAL(2)}, rval;
    ASSERT_TRUE(JS_CallFunction(cx, global, fun, 2, argv, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(42));
    ASSERT_TRUE(JS_CallFunctionName(cx, global, "add", 2, argv, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(42));
    EXPECT_EQ(Eval("add(1, 2)"), "12");

    /* A body that does not compile leaves no function behind. */
    EXPECT_EQ(JS_CompileFunction(cx, global, "bad", 1, args, "return a +;", 11, "api.js", 1),
              nullptr);
    // Starting from true makes sure that the false checked below was written by the call.
    JSBool found = JS_TRUE;
    uintn attrs;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, "bad", &attrs, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(js_test_errors.back(), "syntax error");
}

TEST_F(EmbeddingTest, FunctionObjectsAndClones)
{
    // Neither a native nor a name is given; the name then reads as "anonymous" instead of null.
    JSFunction *fun = JS_NewFunction(cx, NULL, 0, 0, global, NULL);
    ASSERT_NE(fun, nullptr);
    EXPECT_STREQ(JS_GetFunctionName(fun), "anonymous");
    EXPECT_EQ(JS_GetPrivate(cx, JS_GetFunctionObject(fun)), fun);

    ASSERT_NE(JS_CompileFunction(cx, global, "g", 0, NULL, "return this.tag;", 16, "api.js", 1),
              nullptr);
    jsval gval;
    ASSERT_TRUE(JS_GetProperty(cx, global, "g", &gval));
    JSObject *parent = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
    Keep(OBJECT_TO_JSVAL(parent));
    // A clone is a new object around the same JSFunction: the original becomes its prototype and
    // the private pointer is shared, while the parent is the one passed in.
    JSObject *clone = JS_CloneFunctionObject(cx, JSVAL_TO_OBJECT(gval), parent);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(JS_GetPrototype(cx, clone), JSVAL_TO_OBJECT(gval));
    EXPECT_EQ(JS_GetParent(cx, clone), parent);
    EXPECT_EQ(JS_GetPrivate(cx, clone), JS_GetPrivate(cx, JSVAL_TO_OBJECT(gval)));
    jsval tag = Str("cloned"), rval;
    // The tag is set on parent and not on the global object, so "cloned" can only come back if the
    // call passes parent as this.
    ASSERT_TRUE(JS_SetProperty(cx, parent, "tag", &tag));
    ASSERT_TRUE(JS_CallFunctionValue(cx, parent, OBJECT_TO_JSVAL(clone), 0, NULL, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "cloned");
    /* Something that is no function is not cloned, and nothing is said. */
    js_test_errors.clear();
    EXPECT_EQ(JS_CloneFunctionObject(cx, parent, global), nullptr);
    EXPECT_TRUE(js_test_errors.empty());
}

TEST_F(EmbeddingTest, ScriptObjectsTakeTheirScript)
{
    JSScript *script = JS_CompileScript(cx, global, "7", 1, "api.js", 1);
    ASSERT_NE(script, nullptr);
    // From here the object owns the script, so the test must not call JS_DestroyScript on it; the
    // finalizer would then destroy it a second time.
    JSObject *obj = JS_NewScriptObject(cx, script);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(JS_GetPrivate(cx, obj), script);
    EXPECT_EQ(script->object, obj);
    EXPECT_EQ(JS_TypeOfValue(cx, OBJECT_TO_JSVAL(obj)), JSTYPE_FUNCTION);
    // A null script is accepted and gives a script object with nothing in its private slot.
    JSObject *empty = JS_NewScriptObject(cx, NULL);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(JS_GetPrivate(cx, empty), nullptr);
    /* The object's finalization destroys the script. */
    JS_GC(cx);
}

// The answers describe the frame on top, so they are recorded while this native runs; once it
// returns there is no such frame to ask about.
static JSBool frame_questions(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    std::string s = std::string(JS_IsRunning(cx) ? "running" : "idle") +
                    (JS_IsConstructing(cx) ? " constructing" : " calling");
    js_test_hooks.push_back(s);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

TEST_F(EmbeddingTest, NativesAskAboutTheRunningFrame)
{
    // Outside any script there is no frame, and all three questions answer false instead of
    // failing.
    EXPECT_FALSE(JS_IsRunning(cx));
    EXPECT_FALSE(JS_IsConstructing(cx));
    EXPECT_FALSE(JS_IsAssigning(cx));
    ASSERT_NE(JS_DefineFunction(cx, global, "ask", frame_questions, 0, 0), nullptr);
    // The closing 1 gives the script a value of its own, whatever the two calls of ask answer.
    EXPECT_EQ(Eval("ask(); new ask(); 1"), "1");
    EXPECT_EQ(js_test_hooks,
              (std::vector<std::string>{"running calling", "running constructing"}));
}

static std::vector<bool> assigning;

// One function serves as both the getter and the setter hook, and the two calls look alike from
// inside; JS_IsAssigning is what tells them apart. The value is left untouched, so the property
// behaves like a plain one.
static JSBool record_assigning(JSContext *cx, JSObject *, jsval, jsval *)
{
    assigning.push_back(JS_IsAssigning(cx));
    return JS_TRUE;
}

TEST_F(EmbeddingTest, IsAssigningTellsAWriteFromARead)
{
    // The hook sits in the get and set slots only. The add slot keeps its stub, so creating p by
    // its first assignment records no extra entry.
    static JSClass watched = {
        "Watched", 0, JS_PropertyStub, JS_PropertyStub, record_assigning, record_assigning,
        JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, NULL, NULL,
        NULL, NULL, NULL, NULL,
    };
    // The vector outlives a single test run, so it is emptied before use.
    assigning.clear();
    ASSERT_NE(JS_DefineObject(cx, global, "w", &watched, NULL, 0), nullptr);
    // The assignment calls the setter and records true, then the read calls the getter and records
    // false.
    EXPECT_EQ(Eval("w.p = 1; w.p"), "1");
    EXPECT_EQ(assigning, (std::vector<bool>{true, false}));
}

// A true answer lets the script go on, a false one ends it: the first two calls answer true and
// the third answers false.
static JSBool stop_at_third_branch(JSContext *, JSScript *)
{
    static int branches;
    return ++branches < 3;
}

TEST_F(EmbeddingTest, TheBranchCallbackStopsARunawayLoop)
{
    EXPECT_EQ(JS_SetBranchCallback(cx, stop_at_third_branch), nullptr);
    js_test_errors.clear();
    // Being stopped by the callback makes the script fail without any report, so no message
    // follows "error: ".
    EXPECT_EQ(Eval("var i = 0; while (true) i++;"), "error: ");
    EXPECT_TRUE(js_test_errors.empty());
    // The increment runs before each jump back, so three of them are done when the third call
    // refuses. The variable stays on the global object, where a new script can read it.
    EXPECT_EQ(Eval("i"), "3");  /* the third backward jump stops it */
    EXPECT_EQ(JS_SetBranchCallback(cx, NULL), stop_at_third_branch);
}

TEST_F(EmbeddingTest, StandardClassesGoOnTheFirstGlobal)
{
    for (const char *name : {"undefined", "Object", "Function", "With", "Boolean", "Number",
                             "Script"}) {
        JSBool found = JS_FALSE;
        uintn attrs;
        ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, name, &attrs, &found));
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(Eval("typeof undefined"), "undefined");
    EXPECT_EQ(Eval("Function.prototype.__proto__ == Object.prototype"), "true");
    // The global object was made before Object.prototype existed; setting up the classes is what
    // links it there.
    EXPECT_EQ(Eval("this.__proto__ == Object.prototype"), "true");
    JSObject *second = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
    Keep(OBJECT_TO_JSVAL(second));
    // The classes can be installed on another object too, but the context keeps the global object
    // it already has.
    ASSERT_TRUE(JS_InitStandardClasses(cx, second));
    EXPECT_EQ(JS_GetGlobalObject(cx), global);
}

TEST_F(EmbeddingTest, DecompilingScriptsFunctionsAndBodies)
{
    JSScript *script = JS_CompileScript(cx, global, "x", 1, "api.js", 1);
    ASSERT_NE(script, nullptr);
    // The last argument is the indentation in spaces. The text is rebuilt from the compiled script
    // rather than copied, so "x" comes back with a semicolon and a newline.
    EXPECT_STREQ(JS_GetStringBytes(JS_DecompileScript(cx, script, "s", 0)), "x;\n");
    EXPECT_STREQ(JS_GetStringBytes(JS_DecompileScript(cx, script, "s", 4)), "    x;\n");
    // A body names the function's parameters and variables.
    const char *params[] = {"a"};
    const char *body = "var b = a; return b";
    JSFunction *fun = JS_CompileFunction(cx, global, "h", 1, params, body, (uint16)strlen(body),
                                         "api.js", 1);
    ASSERT_NE(fun, nullptr);
    // The body alone starts at the given indentation, here 2. The whole function at 0 puts its
    // header at the margin and its body four spaces in, with a newline before and after.
    EXPECT_STREQ(JS_GetStringBytes(JS_DecompileFunctionBody(cx, fun, 2)),
                 "  var b = a;\n  return b;\n");
    EXPECT_STREQ(JS_GetStringBytes(JS_DecompileFunction(cx, fun, 0)),
                 "\nfunction h(a) {\n    var b = a;\n    return b;\n}\n");
    // A native has no body to show.
    JSFunction *native = JS_DefineFunction(cx, global, "n", nullptr, 0, 0);
    ASSERT_NE(native, nullptr);
    // The answer for a native is an empty string, not null, so its bytes can be read without a
    // check.
    EXPECT_STREQ(JS_GetStringBytes(JS_DecompileFunctionBody(cx, native, 0)), "");
    // No script object was made for this script, so it still belongs to the test.
    JS_DestroyScript(cx, script);
}

}  // namespace
