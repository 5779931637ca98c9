/*
 * jsemit_test.cpp: golden tests from source text to bytecode.
 *
 * Each file of js/tests/golden holds cases:
 *
 *   === case name
 *   @ version 120          (optional; default 0)
 *   @ notes                (optional: list the source notes too)
 *   source lines ...
 *   ---
 *   expected lines ...
 *
 * The expected lines are every report of the compile ("error LINE:
 * MESSAGE"), then, when it succeeds, the disassembly with source lines,
 * the notes when asked, and the same for each function the script holds.
 * Setting JS_GOLDEN_UPDATE=1 rewrites the files with what the compiler
 * gives, for review.
 */
#include "jstest.h"

#include <stdio.h>
#include <stdlib.h>


#include "cvtest/casefile.h"
#include "jsfun.h"
#include "jsopcode.h"
#include "jsscript.h"
#include "jssrcnote.h"

namespace {

std::vector<std::string> golden_reports;

void GoldenReporter(JSContext *, const char *message, JSErrorReport *report)
{
    golden_reports.push_back("error " + std::to_string(report ? report->lineno : 0) + ": " +
                             message);
}


std::string NotesText(JSScript *script)
{
    std::string out = "notes:\n";
    uint32 offset = 0;
    for (jssrcnote *sn = script->notes; sn && !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        JSSrcNoteType type = SN_TYPE(sn);
        if (type == SRC_XDELTA)
            continue;
        out += "  " + std::to_string(offset) + " " + js_SrcNoteSpec[type].name;
        for (intn i = 0; i < js_SrcNoteSpec[type].arity; i++)
            out += " " + std::to_string(js_GetSrcNoteOffset(sn, (uintn)i));
        out += "\n";
    }
    return out;
}

std::string ScriptText(JSContext *cx, JSScript *script, bool notes)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    js_Disassemble(cx, script, JS_TRUE, f);
    fclose(f);
    std::string out = buf ? buf : "";
    free(buf);
    if (notes)
        out += NotesText(script);
    for (uint32 i = 0; i < script->atomMap.length; i++) {
        jsval key = ATOM_KEY(script->atomMap.vector[i]);
        if (JSVAL_IS_PRIMITIVE(key) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(key)) != &js_FunctionClass)
            continue;
        JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, JSVAL_TO_OBJECT(key));
        if (fun && fun->script) {
            out += std::string("function ") + JS_GetFunctionName(fun) + ":\n";
            out += ScriptText(cx, fun->script, notes);
        }
    }
    return out;
}

class GoldenTest : public JSTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
    }
};

std::string RunCase(JSContext *cx, JSObject *global, const cvtest_Case &c)
{
    bool notes = c.option("notes") != nullptr;
    JSVersion version = JSVERSION_DEFAULT;
    if (const cvtest_Option *o = c.option("version"); o && !o->words.empty())
        version = (JSVersion)atoi(o->words[0].c_str());
    JS_SetVersion(cx, version);
    golden_reports.clear();
    JS_SetErrorReporter(cx, GoldenReporter);
    std::string source = c.body;
    if (!source.empty())
        source.pop_back();  /* the last line's LF */
    JSScript *script = JS_CompileScript(cx, global, source.data(), (uint16)source.size(),
                                        "golden.js", 1);
    std::string out;
    for (const std::string &r : golden_reports)
        out += r + "\n";
    if (script) {
        JSObject *holder = JS_NewScriptObject(cx, script);
        EXPECT_TRUE(holder && JS_LockGCThing(cx, holder));
        out += ScriptText(cx, script, notes);
        JS_UnlockGCThing(cx, holder);
    }
    return out;
}

TEST_P(GoldenTest, CompilesToTheExpectedBytecode)
{
    JS_InitStandardClasses(cx, global);
    std::string path = GetParam();
    cvtest_CaseFile file = cvtest_ReadCases(path);
    ASSERT_FALSE(file.cases.empty()) << path;
    bool update = cvtest_UpdatingGolden();
    for (cvtest_Case &c : file.cases) {
        /* Each case compiles on a fresh global, so declarations of one
         * case never reach another. */
        JSObject *scope = JS_NewObject(cx, &js_test_global_class, NULL, NULL);
        ASSERT_TRUE(scope && JS_LockGCThing(cx, scope));
        JS_InitStandardClasses(cx, scope);
        std::string actual = RunCase(cx, scope, c);
        JS_UnlockGCThing(cx, scope);
        cvtest_Section *expected = c.section("");
        if (update) {
            if (!expected)
                c.sections.insert(c.sections.begin(), {"", 0, ""});
            c.section("")->text = actual;
        } else {
            EXPECT_EQ(actual, expected ? expected->text : "") << path << ":" << c.line << ": "
                                                              << c.name;
        }
    }
    if (update && !Stressed()) {
        EXPECT_TRUE(cvtest_WriteCases(path, file)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest,
                         ::testing::ValuesIn(cvtest_CaseFiles({CV_SOURCE_DIR "/js/tests/golden"})),
                         cvtest_CaseFileName);

}  // namespace
