/*
 * jsparse_test.cpp: the compiler beyond what the golden files show: the
 * kinds of number atoms, equality opcodes by version, the "too large"
 * limits, line notes from line 128 on and the pc-to-line mapping, deep
 * nesting, and the bookkeeping a compile must leave balanced.
 */
#include "jstest.h"

#include <string.h>

#include "jsemit.h"
#include "jsfun.h"
#include "jsopcode.h"
#include "jsparse.h"
#include "jsscript.h"
#include "jssrcnote.h"

#include <cvtest/runtimethread.h>

namespace {

class CompileTest : public StdTest {
protected:
    /* Compiles through the embedding interface (at most 65535 bytes). */
    JSScript *Compile(const std::string &text)
    {
        JSScript *script = JS_CompileScript(cx, global, text.data(), (uint16)text.size(),
                                            "t.js", 1);
        if (script)
            Hold(script);
        return script;
    }

    /* Compiles a text of any length through the compiler's own entries. */
    JSBool CompileLong(const std::string &text, JSCodeGenerator *cg)
    {
        std::u16string chars(text.begin(), text.end());
        JSTokenStream *ts =
            js_NewTokenStream(cx, (const jschar *)chars.data(), chars.size(), "t.js", 1, NULL);
        rt->gcKeepAtoms++;
        JSBool ok = ts && js_Parse(cx, global, ts, cg);
        if (ts)
            js_CloseTokenStream(cx, ts);
        rt->gcKeepAtoms--;
        return ok;
    }

    /* Keeps a script (and its atoms) for the rest of the test. */
    void Hold(JSScript *script)
    {
        JSObject *obj = JS_NewScriptObject(cx, script);
        ASSERT_NE(obj, nullptr);
        Keep(OBJECT_TO_JSVAL(obj));
    }

    /* The opcodes of a script, in order. */
    std::vector<JSOp> Ops(JSScript *script)
    {
        std::vector<JSOp> ops;
        for (jsbytecode *pc = script->code; pc < script->code + script->length;
             pc += js_InstructionLength((JSOp)*pc, pc))
            ops.push_back((JSOp)*pc);
        return ops;
    }
};

TEST_F(CompileTest, NumbersTakeTheirShortestForm)
{
    JSScript *script = Compile("0; 1; 2; 65535; 65536; -1; 0.5; -0; 1073741823; 1073741824");
    ASSERT_NE(script, nullptr);
    std::vector<JSOp> ops = Ops(script);
    std::vector<JSOp> numbers;
    for (JSOp op : ops) {
        if (op != JSOP_POPV)
            numbers.push_back(op);
    }
    EXPECT_EQ(numbers, (std::vector<JSOp>{JSOP_ZERO, JSOP_ONE, JSOP_UINT16, JSOP_UINT16,
                                          JSOP_NUMBER, JSOP_NUMBER, JSOP_NUMBER, JSOP_NUMBER,
                                          JSOP_NUMBER, JSOP_NUMBER}));
    /* The atoms: integers for 65536, -1 and 2^30 - 1; doubles for 0.5, -0
     * and 2^30 (no tagged integer holds them). */
    ASSERT_EQ(script->atomMap.length, 6u);
    jsval keys[6];
    for (int i = 0; i < 6; i++)
        keys[i] = ATOM_KEY(script->atomMap.vector[i]);
    EXPECT_EQ(keys[0], INT_TO_JSVAL(65536));
    EXPECT_EQ(keys[1], INT_TO_JSVAL(-1));
    ASSERT_TRUE(JSVAL_IS_DOUBLE(keys[2]));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(keys[2]), 0.5);
    ASSERT_TRUE(JSVAL_IS_DOUBLE(keys[3]));
    EXPECT_TRUE(JSDOUBLE_IS_NEGZERO(*JSVAL_TO_DOUBLE(keys[3])));
    EXPECT_EQ(keys[4], INT_TO_JSVAL(1073741823));
    ASSERT_TRUE(JSVAL_IS_DOUBLE(keys[5]));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(keys[5]), 1073741824.0);
}

TEST_F(CompileTest, EqualityOpcodesFollowTheVersion)
{
    struct Case {
        JSVersion version;
        const char *text;
        JSOp op;
    } cases[] = {
        {JSVERSION_DEFAULT, "a == b", JSOP_EQ}, {JSVERSION_1_1, "a != b", JSOP_NE},
        {JSVERSION_1_2, "a == b", JSOP_NEW_EQ}, {JSVERSION_1_2, "a != b", JSOP_NEW_NE},
        {JSVERSION_1_3, "a == b", JSOP_EQ},     {JSVERSION_1_0, "a === b", JSOP_NEW_EQ},
        {JSVERSION_1_0, "a !== b", JSOP_NEW_NE},
    };
    for (const Case &c : cases) {
        JS_SetVersion(cx, c.version);
        JSScript *script = Compile(c.text);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(Ops(script)[2], c.op) << c.text << " under " << c.version;
    }
    /* The condition repaired under 1.0 to 1.2 also compares by version. */
    JS_SetVersion(cx, JSVERSION_1_2);
    JSScript *script = Compile("if (a = b) c");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Ops(script)[2], JSOP_NEW_EQ);
}

/* Text whose code is about n bytes: statements of 8 bytes each. */
std::string Filler(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n / 8 + 1; i++)
        s += "x=1;";
    return s;
}

/* A comma expression of n assignments, 8 bytes of code each. */
std::string Commas(size_t n)
{
    std::string s = "b=1";
    for (size_t i = 1; i < n; i++)
        s += ",b=1";
    return s;
}

TEST_F(CompileTest, JumpsBeyondSixteenBitsAreTooLarge)
{
    std::string body = "{" + Filler(33000) + "}";
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"while (a) " + body, "while loop too large"},
        {"do " + body + " while (a)", "do loop too large"},
        {"for (;;) " + body, "for loop too large"},
        {"for (p in o) " + body, "for/in loop too large"},
        {"if (a) " + body, "if statement too large"},
        {"if (a) b; else " + body, "else statement too large"},
        {"L: { break L; " + Filler(33000) + "}", "label statement too large"},
        {"x = a ? 1 : (" + Commas(4200) + ")", "script too large"},
        {"x = a || (" + Commas(4200) + ")", "script too large"},
    };
    for (const Case &c : cases) {
        js_test_errors.clear();
        ASSERT_LT(c.text.size(), 65536u);
        EXPECT_EQ(Compile(c.text), nullptr) << c.message;
        EXPECT_EQ(js_test_errors, std::vector<std::string>{c.message});
    }
    /* Just below the limit the same loop compiles and runs. */
    js_test_errors.clear();
    JSScript *script = Compile("var n = 0; while (n < 2) {" + Filler(32600) + " n++; } n");
    ASSERT_NE(script, nullptr) << (js_test_errors.empty() ? "" : js_test_errors[0]);
    jsval rval;
    ASSERT_TRUE(JS_ExecuteScript(cx, global, script, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(2));
}

TEST_F(CompileTest, AStackDeeperThan32767IsTooLarge)
{
    JSCodeGenerator cg;
    ASSERT_TRUE(js_InitCodeGenerator(cx, &cg, "t.js", 1, NULL));
    std::string args;
    for (int i = 0; i < 32767; i++)
        args += "1,";
    EXPECT_FALSE(CompileLong("f(" + args + "1)", &cg));
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"script too large"});
    js_ResetCodeGenerator(cx, &cg);
}

TEST_F(CompileTest, MoreThan65536LiteralsAreTooLarge)
{
    /* Code for that many literals outgrows the code buffer first, so the
     * atom list is made to start near its end. */
    JSCodeGenerator cg;
    ASSERT_TRUE(js_InitCodeGenerator(cx, &cg, "t.js", 1, NULL));
    cg.atomList.count = 65535;
    EXPECT_TRUE(CompileLong("a;", &cg));
    EXPECT_FALSE(CompileLong("b;", &cg));
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"script too large"});
    js_ResetCodeGenerator(cx, &cg);
}

TEST_F(CompileTest, SuperFailsTheCompile)
{
    for (const char *text : {"super", "x = super", "f(super)"}) {
        js_test_errors.clear();
        EXPECT_EQ(Compile(text), nullptr) << text;
        ASSERT_EQ(js_test_errors.size(), 1u) << text;
        EXPECT_EQ(js_test_errors[0].rfind("internal error compiling t.js: stack underflow at pc ",
                                          0),
                  0u)
            << js_test_errors[0];
    }
}

TEST_F(CompileTest, LineNotesAndLineMapping)
{
    /* Statements on lines 1, 2, 5, 128, 130 and 134: steps of one line
     * are newline notes, from line 128 on steps below four are too. */
    std::string text = "a;\nb;\n\n\nc;";
    text += std::string(128 - 5, '\n') + "d;\n\ne;\n\n\n\nf;";
    JSScript *script = Compile(text);
    ASSERT_NE(script, nullptr);
    std::vector<std::string> notes;
    for (jssrcnote *sn = script->notes; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        JSSrcNoteType type = SN_TYPE(sn);
        if (type == SRC_NEWLINE)
            notes.push_back("nl");
        else if (type == SRC_SETLINE)
            notes.push_back("set " + std::to_string(js_GetSrcNoteOffset(sn, 0)));
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"nl", "set 5", "set 128", "nl", "nl", "set 134"}));
    /* Each statement's first instruction maps to its line, and back. */
    const uintn lines[] = {1, 2, 5, 128, 130, 134};
    for (int i = 0; i < 6; i++) {
        jsbytecode *pc = script->code + 4 * i;  /* name (3) and popv (1) each */
        EXPECT_EQ(js_PCToLineNumber(script, pc), lines[i]) << i;
        EXPECT_EQ(js_LineNumberToPC(script, lines[i]), pc) << i;
    }
    EXPECT_EQ(js_GetScriptLineExtent(script), 134u);
}

TEST_F(CompileTest, ErrorsInLaterLinesCarryTheirLine)
{
    static uintn line;
    JS_SetErrorReporter(cx, [](JSContext *, const char *message, JSErrorReport *report) {
        js_test_errors.push_back(message);
        line = report ? report->lineno : 0;
    });
    std::string text = "a = 1;\n";
    for (int i = 0; i < 299; i++)
        text += "b = 2;\n";
    text += "c = ;\n";
    EXPECT_EQ(Compile(text), nullptr);
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"syntax error"});
    EXPECT_EQ(line, 301u);
}

TEST_F(CompileTest, DeepNestingIsACompileErrorNotAStackOverflow)
{
    struct Case {
        const char *open;
        const char *middle;
        const char *close;
    } cases[] = {
        {"(", "1", ")"},        {"[", "1", "]"},       {"{", ";", "}"},
        {"!", "1", ""},         {"a = ", "1", ""},     {"if (1) ", ";", ""},
        {"new ", "F", ""},      {"a || ", "1", ""},    {"function f() {", "", "}"},
    };
    for (const Case &c : cases) {
        std::string text;
        for (int i = 0; i < 30000; i++)
            text += c.open;
        text += c.middle;
        for (int i = 0; i < 30000; i++)
            text += c.close;
        js_test_errors.clear();
        JSCodeGenerator cg;
        ASSERT_TRUE(js_InitCodeGenerator(cx, &cg, "t.js", 1, NULL));
        EXPECT_FALSE(CompileLong(text, &cg)) << c.open;
        EXPECT_EQ(js_test_errors, std::vector<std::string>{"too much recursion"}) << c.open;
        js_ResetCodeGenerator(cx, &cg);
    }
    /* Ordinary nesting is far from the limit. */
    std::string text = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_NE(Compile(text), nullptr);
}

namespace {

struct ThreadCompile {
    JSContext *cx;
    JSObject *global;
    std::string deep, shallow;
    JSScript *deepScript, *shallowScript;
    std::vector<std::string> errors;
};

void CompileOnThread(void *arg, void *)
{
    auto *c = static_cast<ThreadCompile *>(arg);
    js_test_errors.clear();
    c->deepScript = JS_CompileScript(c->cx, c->global, c->deep.data(), (uint16)c->deep.size(),
                                     "t.js", 1);
    c->errors = js_test_errors;
    c->shallowScript = JS_CompileScript(c->cx, c->global, c->shallow.data(),
                                        (uint16)c->shallow.size(), "t.js", 1);
}

}  // namespace

TEST_F(CompileTest, NestingOnARuntimeThreadStopsWithinItsStack)
{
    // Two hundred levels fit the process's stack, not a runtime thread's
    // 16 KB, whose live part every switch copies out.
    ThreadCompile c = {cx, global, std::string(200, '(') + "1" + std::string(200, ')'),
                       "((1))", nullptr, nullptr, {}};
    EXPECT_NE(Compile(c.deep), nullptr);
    cvtest_RunOnRuntimeThread(CompileOnThread, &c, 16384);
    EXPECT_EQ(c.deepScript, nullptr);
    EXPECT_EQ(c.errors, std::vector<std::string>{"too much recursion"});
    ASSERT_NE(c.shallowScript, nullptr);
    JS_DestroyScript(cx, c.shallowScript);
}

TEST_F(CompileTest, ACompileGivesBackWhatItTook)
{
    /* A mark taken while the pool holds no arena finds no arena to go back
     * to, so the first compile keeps its arenas for the ones after it. */
    ASSERT_NE(Compile("0"), nullptr);
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    static int destroyed;
    destroyed = 0;
    // The function f holds the principals till the runtime ends, after
    // this body has returned: they may not live on its stack.
    static JSPrincipals principals;
    principals = {};
    principals.refcount = 1;
    principals.destroy = [](JSContext *, JSPrincipals *) { destroyed++; };
    for (const char *text : {"var a = 1; while (a) a--;", "a = ;"}) {
        JSScript *script = JS_CompileScriptForPrincipals(cx, global, &principals, text,
                                                         (uint16)strlen(text), "t.js", 1);
        EXPECT_EQ(PR_ARENA_MARK(&cx->tempPool), mark) << text;
        EXPECT_EQ(rt->gcKeepAtoms, 0) << text;
        if (script) {
            EXPECT_EQ(script->principals, &principals);
            EXPECT_EQ(principals.refcount, 2u);
            JS_DestroyScript(cx, script);
        }
        EXPECT_EQ(principals.refcount, 1u) << text;
    }
    /* A function's script holds the principals too. */
    JSScript *script = JS_CompileScriptForPrincipals(cx, global, &principals,
                                                     "function f() {}", 15, "t.js", 1);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(principals.refcount, 3u);
    JS_DestroyScript(cx, script);
    EXPECT_EQ(principals.refcount, 2u);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(CompileTest, AFunctionBodyStopsAtAnUnmatchedBrace)
{
    JSFunction *fun = JS_CompileFunction(cx, global, "f", 0, NULL, "return 1; } garbage (",
                                         21, "t.js", 1);
    ASSERT_NE(fun, nullptr);
    jsval rval;
    ASSERT_TRUE(JS_CallFunctionName(cx, global, "f", 0, NULL, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(1));
}

TEST_F(CompileTest, FunctionsCountTheirParametersAndVariables)
{
    JSScript *script = Compile("function f(a, b, a) { var x, y; var x; return a; }");
    ASSERT_NE(script, nullptr);
    jsval fval;
    ASSERT_TRUE(JS_GetProperty(cx, global, "f", &fval));
    JSFunction *fun = JS_ValueToFunction(cx, fval);
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(fun->nargs, 3);
    EXPECT_EQ(fun->nvars, 2);
    jsval argv[3] = {INT_TO_JSVAL(1), INT_TO_JSVAL(2), INT_TO_JSVAL(3)}, rval;
    ASSERT_TRUE(JS_CallFunctionValue(cx, global, fval, 3, argv, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(3));
}

TEST_F(CompileTest, AFailedFunctionStatementLeavesNoProperty)
{
    EXPECT_EQ(Compile("function g(a) { return a +; }"), nullptr);
    JSBool found = JS_TRUE;
    uintn attrs;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, "g", &attrs, &found));
    EXPECT_FALSE(found);
}

}  // namespace
