/*
 * jsdecomp_test.cpp: the decompiler: round trips from source through
 * bytecode and back, exact texts, quoting, printers and the value
 * generator's names.
 *
 * Each file of js/tests/decomp holds cases:
 *
 *   === case name
 *   @ version 120          (optional; default 0)
 *   source lines ...
 *   --- text               (optional: the exact decompiled script)
 *   expected lines ...
 *
 * Every case compiles its source, decompiles the script, compiles that
 * text again and expects the same bytecode and source notes (line notes
 * aside), functions included.  Setting JS_GOLDEN_UPDATE=1 rewrites the
 * text blocks with what the decompiler gives, for review.
 */
#include "jstest.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>

#include "cvtest/casefile.h"
#include "jsasm.h"
#include "jsdbgapi.h"
#include "jsdecomp.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsopcode.h"
#include "jsscript.h"
#include "jssrcnote.h"

namespace {

/* Bytecode and the notes that are not line notes, of a script and of the
 * functions among its literals. */
std::string CodeText(JSContext *cx, JSScript *script)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    js_Disassemble(cx, script, JS_FALSE, f);
    fclose(f);
    std::string out = buf ? buf : "";
    free(buf);
    uint32 offset = 0;
    for (jssrcnote *sn = script->notes; sn && !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        JSSrcNoteType type = SN_TYPE(sn);
        if (type == SRC_XDELTA || type == SRC_NEWLINE || type == SRC_SETLINE)
            continue;
        out += "  " + std::to_string(offset) + " " + js_SrcNoteSpec[type].name;
        for (intn i = 0; i < js_SrcNoteSpec[type].arity; i++)
            out += " " + std::to_string(js_GetSrcNoteOffset(sn, (uintn)i));
        out += "\n";
    }
    for (uint32 i = 0; i < script->atomMap.length; i++) {
        jsval key = ATOM_KEY(script->atomMap.vector[i]);
        if (JSVAL_IS_PRIMITIVE(key) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(key)) != &js_FunctionClass)
            continue;
        JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, JSVAL_TO_OBJECT(key));
        if (fun && fun->script)
            out += std::string("function ") + JS_GetFunctionName(fun) + ":\n" +
                   CodeText(cx, fun->script);
    }
    return out;
}

class DecompTest : public StdTest {
protected:
    /* A script compiled on a fresh scope, kept by a locked Script object;
     * its functions are defined on that scope. */
    JSScript *Compile(const std::string &source, const char *filename = "decomp.js")
    {
        JSObject *scope = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
        EXPECT_TRUE(scope && JS_LockGCThing(cx, scope) && JS_InitStandardClasses(cx, scope));
        JSScript *script =
            JS_CompileScript(cx, scope, source.data(), (uint16)source.size(), filename, 1);
        if (script) {
            JSObject *holder = JS_NewScriptObject(cx, script);
            EXPECT_TRUE(holder && JS_LockGCThing(cx, holder));
        }
        return script;
    }

    std::string Text(JSString *str) { return str ? JS_GetStringBytes(str) : "(null)"; }

    std::string Decompile(JSScript *script, uintn indent = 0)
    {
        return Text(JS_DecompileScript(cx, script, "decomp", indent));
    }

    /* The source text of a function that the source defines as name. */
    std::string FunctionText(const char *source, const char *name)
    {
        jsval v = JSVAL_VOID;
        EXPECT_TRUE(JS_EvaluateScript(cx, global, source, (uintn)strlen(source), "f.js", 1, &v));
        EXPECT_TRUE(JS_GetProperty(cx, global, name, &v));
        JSFunction *fun = JS_ValueToFunction(cx, v);
        return fun ? Text(JS_DecompileFunction(cx, fun, 0)) : "(no function)";
    }

    /* The messages a script reports. */
    std::string Errors(const char *source)
    {
        js_test_errors.clear();
        jsval v;
        JS_EvaluateScript(cx, global, source, (uintn)strlen(source), "e.js", 1, &v);
        std::string out;
        for (const std::string &e : js_test_errors)
            out += e + "\n";
        return out;
    }
};

class DecompFile : public DecompTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DecompFile, RoundTripsAndPrintsTheExpectedText)
{
    std::string path = GetParam();
    cvtest_CaseFile file = cvtest_ReadCases(path);
    ASSERT_FALSE(file.cases.empty()) << path;
    bool update = cvtest_UpdatingGolden();
    for (cvtest_Case &c : file.cases) {
        std::string where = path + ":" + std::to_string(c.line) + ": " + c.name;
        const cvtest_Option *version = c.option("version");
        JS_SetVersion(cx, version && !version->words.empty()
                              ? (JSVersion)atoi(version->words[0].c_str())
                              : JSVERSION_DEFAULT);
        std::string source = c.body;
        if (!source.empty())
            source.pop_back();
        JSScript *script = Compile(source);
        ASSERT_NE(script, nullptr) << where << "\n" << testing::PrintToString(js_test_errors);
        std::string text = Decompile(script);
        JSScript *again = Compile(text);
        ASSERT_NE(again, nullptr) << where << "\n" << text;
        EXPECT_EQ(CodeText(cx, again), CodeText(cx, script)) << where << "\n" << text;
        cvtest_Section *expected = c.section("text");
        if (expected && update) {
            expected->text = text;
        } else if (expected) {
            EXPECT_EQ(text, expected->text) << where;
        }
    }
    if (update && !Stressed()) {
        EXPECT_TRUE(cvtest_WriteCases(path, file)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Decomp, DecompFile,
                         ::testing::ValuesIn(cvtest_CaseFiles({CV_SOURCE_DIR "/js/tests/decomp"})),
                         cvtest_CaseFileName);


/* Quoting: the escape map, the backslash, control characters, characters
 * past 0x7E and the zero character, which does not end the text. */
TEST_F(DecompTest, QuotesStrings)
{
    struct {
        std::u16string chars;
        jschar quote;
        const char *quoted;
    } cases[] = {
        {u"plain text", '"', "\"plain text\""},
        {u"", '"', "\"\""},
        {u"line\nfeed\ttab\b\f\r\v", '"', "\"line\\nfeed\\ttab\\b\\f\\r\\v\""},
        {u"say \"hi\" it's", '"', "\"say \\\"hi\\\" it's\""},
        {u"say \"hi\" it's", '\'', "'say \"hi\" it\\'s'"},
        {u"back\\slash", '"', "\"back\\\\slash\""},
        {u"\u0100\u00ff\x7f\x01", '"', "\"\\u0100\\xFF\\x7F\\x01\""},
        {std::u16string(u"a\0b", 3), '"', "\"a\\x00b\""},
        {u"no \"quotes\"", 0, "no \"quotes\""},
    };
    for (auto &c : cases) {
        JSString *str = js_NewStringCopyN(cx, (const jschar *)c.chars.data(), c.chars.size(), 0);
        ASSERT_NE(str, nullptr);
        EXPECT_EQ(Text(js_QuoteString(cx, str, c.quote)), c.quoted);
    }
}

/* A function's text begins with a line feed and the indentation; a native
 * shows its name and no body. */
TEST_F(DecompTest, FunctionTexts)
{
    EXPECT_EQ(FunctionText("function f(a, b) { return a + b }", "f"),
              "\nfunction f(a, b) {\n    return a + b;\n}\n");
    EXPECT_EQ(FunctionText("var g = function () { return 1 }", "g"),
              "\nfunction () {\n    return 1;\n}\n");
    EXPECT_EQ(FunctionText("var m = Math.max", "m"),
              "\nfunction max() {\n    [native code]\n}\n");
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "f", &v));
    JSFunction *fun = JS_ValueToFunction(cx, v);
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(Text(JS_DecompileFunction(cx, fun, 4)),
              "\n    function f(a, b) {\n        return a + b;\n    }\n");
    EXPECT_EQ(Text(JS_DecompileFunctionBody(cx, fun, 2)), "  return a + b;\n");
    const char *calls = "f.toString() + f.toString(2) + f.toSource()";
    ASSERT_TRUE(JS_EvaluateScript(cx, global, calls, (uintn)strlen(calls), "f.js", 1, &v));
    EXPECT_EQ(js_test_text(cx, v), "\nfunction f(a, b) {\n    return a + b;\n}\n"
                                   "\n  function f(a, b) {\n      return a + b;\n  }\n"
                                   "\nfunction f(a, b) {\n    return a + b;\n}\n");
    JSScript *script = Compile("if (a) { b; L: c; }");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Decompile(script, 4), "    if (a) {\n        b;\n    L:\n        c;\n    }\n");
}

/* Texts longer than an arena: the buffers grow in place and by moving. */
TEST_F(DecompTest, LongScriptsRoundTrip)
{
    std::string source, expected, word(150, 'w');
    for (int i = 0; i < 150; i++) {
        std::string n = std::to_string(i);
        source += "v" + n + " = \"" + word + n + "\" + f(v" + n + ", [" + n + "]);\n";
        expected += "v" + n + " = \"" + word + n + "\" + f(v" + n + ", [" + n + "]);\n";
    }
    source += "function g(x) { return x.y.z ? \"" + word + "\" : x; }";
    expected += "\nfunction g(x) {\n    return x.y.z ? \"" + word + "\" : x;\n}\n\n";
    JSScript *script = Compile(source);
    ASSERT_NE(script, nullptr);
    std::string text = Decompile(script);
    EXPECT_EQ(text, expected);
    JSScript *again = Compile(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CodeText(cx, again), CodeText(cx, script));
}

/* Forms the compiler of this language level does not emit. */
TEST_F(DecompTest, AssembledForms)
{
    struct Form {
        const char *text;
        std::function<void(JSAsm &)> code;
    } forms[] = {
        {"throw e;\n", [](JSAsm &a) { a.Name(JSOP_NAME, "e").Op(JSOP_THROW); }},
        {"a in b;\n", [](JSAsm &a) {
             a.Name(JSOP_NAME, "a").Name(JSOP_NAME, "b").Op(JSOP_IN).Op(JSOP_POPV);
         }},
        {"a instanceof b;\n", [](JSAsm &a) {
             a.Name(JSOP_NAME, "a").Name(JSOP_NAME, "b").Op(JSOP_INSTANCEOF).Op(JSOP_POPV);
         }},
        {"try {\n    a;\n} catch (var e) {\n    b;\n}\n", [](JSAsm &a) {
             a.Note(SRC_TRY).Op(JSOP_NOP).Name(JSOP_NAME, "a").Op(JSOP_POPV);
             a.Note(SRC_CATCH).Op(JSOP_NOP).Note(SRC_VAR).Name(JSOP_SETNAME, "e");
             a.Name(JSOP_NAME, "b").Op(JSOP_POPV).Note(SRC_ENDBRACE).Op(JSOP_NOP);
         }},
        {"x = o.p;\n", [](JSAsm &a) {
             a.Name(JSOP_BINDNAME, "x").Name(JSOP_NAME, "o").Name(JSOP_GETPROP, "p");
             a.Name(JSOP_SETNAME2, "x").Op(JSOP_POPV);
         }},
    };
    for (Form &f : forms) {
        JSAsm a(cx);
        f.code(a);
        JSScript *script = a.Finish();
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(Decompile(script), f.text);
        js_DestroyScript(cx, script);
    }
}

/* Bytecode without the shape its notes promise fails the decompilation,
 * quietly, without reading outside the range or the expression stack. */
TEST_F(DecompTest, MalformedBytecodeFails)
{
    std::function<void(JSAsm &)> forms[] = {
        [](JSAsm &a) { a.Op(JSOP_POPV); },
        [](JSAsm &a) { a.Op(JSOP_ADD).Op(JSOP_POPV); },
        [](JSAsm &a) { a.Name(JSOP_NAME, "f").U16(JSOP_CALL, 3).Op(JSOP_POPV); },
        [](JSAsm &a) {  /* an if-else whose then part ends without a goto */
            JSAsm::Label l;
            a.Name(JSOP_NAME, "a").Note(SRC_IF_ELSE).Jump(JSOP_IFEQ, l);
            a.Name(JSOP_NAME, "b").Op(JSOP_POPV).Bind(l).Name(JSOP_NAME, "c").Op(JSOP_POPV);
        },
        [](JSAsm &a) {  /* an if whose jump leaves the script (patched below) */
            JSAsm::Label out;
            a.Name(JSOP_NAME, "a").Note(SRC_IF).Jump(JSOP_IFEQ, out);
            a.Name(JSOP_NAME, "x").Op(JSOP_POPV).Bind(out);
        },
        [](JSAsm &a) {  /* an if-else whose goto leaves the script (patched below) */
            JSAsm::Label other, out;
            a.Name(JSOP_NAME, "a").Note(SRC_IF_ELSE).Jump(JSOP_IFEQ, other);
            a.Jump(JSOP_GOTO, out).Bind(other).Op(JSOP_NOP).Bind(out);
        },
        [](JSAsm &a) {  /* a for note whose loop has no backward goto */
            a.Note(SRC_FOR).Op(JSOP_NOP).Name(JSOP_NAME, "a").Op(JSOP_POPV);
        },
        [](JSAsm &a) { a.U16(JSOP_GETARG, 0).Op(JSOP_POPV); },  /* no parameter names */
        [](JSAsm &a) { a.Op(JSOP_TRAP).Op(JSOP_POPV); },       /* nothing under the trap */
        [](JSAsm &a) {  /* a switch without its note */
            JSAsm::Label d;
            a.Name(JSOP_NAME, "x").TableSwitch(d, 0, 0, {&d}).Bind(d);
        },
        [](JSAsm &a) { a.Op(JSOP_ONE).Op(JSOP_NEWINIT).Op(JSOP_ENDINIT).Op(JSOP_POPV); },
    };
    int n = 0;
    for (auto &form : forms) {
        JSAsm a(cx);
        form(a);
        JSScript *script = a.Finish();
        ASSERT_NE(script, nullptr);
        if (n == 4 || n == 5)
            script->code[n == 4 ? 4 : 7] = 0x7F;  /* the jump's high byte */
        js_test_errors.clear();
        EXPECT_EQ(JS_DecompileScript(cx, script, "bad", 0), nullptr) << "form " << n;
        EXPECT_TRUE(js_test_errors.empty()) << "form " << n;
        js_DestroyScript(cx, script);
        n++;
    }
}

/* Traps on every instruction, jumps and switches included, leave a
 * function's text as it was. */
TEST_F(DecompTest, TrapsLeaveTheTextAlone)
{
    std::string before = FunctionText(
        "function f(n) { var s = 0; for (var i = 0; i < n; i++) { if (i % 2) s++; else "
        "switch (i) { case 1: s--; break; default: s += i ? 1 : 2; } } while (s > 9) s--; "
        "return s || -1; }",
        "f");
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "f", &v));
    JSFunction *fun = JS_ValueToFunction(cx, v);
    JSScript *script = fun->script;
    std::vector<jsbytecode> code(script->code, script->code + script->length);
    JSTrapHandler handler = [](JSContext *, JSScript *, jsbytecode *, jsval *, void *) {
        return (intn)JSTRAP_CONTINUE;
    };
    for (jsbytecode *pc = script->code; pc < script->code + script->length;) {
        uint32 len = js_InstructionLength((JSOp)*pc, pc);
        ASSERT_TRUE(JS_SetTrap(cx, script, pc, handler, nullptr));
        pc += len;
    }
    EXPECT_EQ(Text(JS_DecompileFunction(cx, fun, 0)), before);
    JS_ClearScriptTraps(cx, script);
    EXPECT_EQ(std::vector<jsbytecode>(script->code, script->code + script->length), code);
}

/* A host native names its argument's expression; a value on no stack is
 * named by the fallback or its own text. */
static JSBool to_int(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    int32 i;
    if (!JS_ValueToInt32(cx, argv[0], &i))
        return JS_FALSE;
    *rval = INT_TO_JSVAL(i);
    return JS_TRUE;
}

static JSBool name_of(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    JSString *str = js_DecompileValueGenerator(cx, INT_TO_JSVAL(777), nullptr);
    *rval = str ? STRING_TO_JSVAL(str) : JSVAL_NULL;
    return str != nullptr;
}

TEST_F(DecompTest, TheValueGeneratorOfANative)
{
    ASSERT_TRUE(JS_DefineFunction(cx, global, "toint", to_int, 1, 0));
    ASSERT_TRUE(JS_DefineFunction(cx, global, "nameof", name_of, 0, 0));
    EXPECT_EQ(Errors("var big = 1e20; toint(big)"), "can't convert big to an integer\n");
    EXPECT_EQ(Errors("var o = {p: [1e20]}; toint(o.p[0])"), "can't convert o.p[0] to an integer\n");
    EXPECT_EQ(Errors("function g(a) { return toint(a) } g(1 / 0)"),
              "can't convert a to an integer\n");
    EXPECT_EQ(Errors("toint(1e20)"), "can't convert 100000000000000000000 to an integer\n");
    jsval v;
    ASSERT_TRUE(JS_EvaluateScript(cx, global, "nameof(1)", 9, "n.js", 1, &v));
    EXPECT_EQ(js_test_text(cx, v), "777");
    JSString *fallback = JS_NewStringCopyZ(cx, "fallback");
    EXPECT_EQ(Text(js_DecompileValueGenerator(cx, JSVAL_TRUE, fallback)), "fallback");
    EXPECT_EQ(Text(js_DecompileValueGenerator(cx, JSVAL_TRUE, nullptr)), "true");
}

}  // namespace
