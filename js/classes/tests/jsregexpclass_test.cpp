// The RegExp family of the embedding interface: RegExp objects made from
// 8-bit and 16-bit sources, and the calls that set and clear the context's
// statics, checked through scripts that read them back.  The class itself
// and the String pattern methods are tables of scripts (scripts/regexp.txt
// and scripts/strpat.txt).
#include <string>

#include "classes/jsregexp.h"
#include "jsstrpat_fuzz.h"
#include "jstest.h"

#include <cvtest/folder.h>

namespace {

class RegExpClassTest : public StdTest {
protected:
    void DefineGlobal(const char *name, JSObject *obj)
    {
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(JS_DefineProperty(cx, global, name, OBJECT_TO_JSVAL(obj), nullptr, nullptr,
                                      0));
    }

    JSString *UStr(const std::u16string &text)
    {
        return JSVAL_TO_STRING(Keep(STRING_TO_JSVAL(
            JS_NewUCStringCopyN(cx, (const jschar *)text.data(), (uint16)text.size()))));
    }
};

TEST_F(RegExpClassTest, EightBitSourcesAreWidenedAsLatin1)
{
    char source[] = "\xe9+b";
    JSObject *obj = JS_NewRegExpObject(cx, source, 3, 3);
    DefineGlobal("r", obj);
    JSRegExp *re = (JSRegExp *)JS_GetPrivate(cx, obj);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->flags, JSREG_FOLD | JSREG_GLOB);
    ASSERT_EQ(re->source->length, 3);
    EXPECT_EQ(re->source->chars[0], 0xE9);
    EXPECT_EQ(Eval("[r.global, r.ignoreCase, r.exec('x\\u00c9\\u00e9B').index, r.lastIndex]"),
                   "true,true,1,4");
}

TEST_F(RegExpClassTest, SixteenBitSourcesKeepWideUnits)
{
    jschar source[] = {'(', 0x263A, ')', '|', 'q'};
    DefineGlobal("u", JS_NewUCRegExpObject(cx, source, 5, 0));
    EXPECT_EQ(Eval("[u.test('a\\u263a'), RegExp.$1 == '\\u263a', u.source.length, u.global]"),
              "true,true,5,false");
}

TEST_F(RegExpClassTest, SourcesThatDoNotCompileAreReported)
{
    char source[] = "a**";
    EXPECT_EQ(JS_NewRegExpObject(cx, source, 3, 0), nullptr);
    ASSERT_FALSE(js_test_errors.empty());
    EXPECT_EQ(js_test_errors.back(), "regular expression before * could be empty");
    jschar wide[] = {'[', 'z', '-', 'a', ']'};
    EXPECT_EQ(JS_NewUCRegExpObject(cx, wide, 5, 0), nullptr);
    EXPECT_EQ(js_test_errors.back(), "invalid range in character class");
}

TEST_F(RegExpClassTest, InputAndMultilineFeedExecWithoutArguments)
{
    JS_SetRegExpInput(cx, UStr(u"a\nb"), JS_TRUE);
    EXPECT_EQ(Eval("[/^b/.exec().index, RegExp.multiline, RegExp.input.length, /a$/.test()]"),
              "2,true,3,true");
    JS_SetRegExpInput(cx, UStr(u"a\nb"), JS_FALSE);
    EXPECT_EQ(Eval("[/^b/.test(), RegExp['$*'], RegExp['$_'].length]"), "false,false,3");
}

TEST_F(RegExpClassTest, ClearingTheStaticsForgetsTheMatchAndTheInput)
{
    JS_SetRegExpInput(cx, UStr(u"xyz"), JS_TRUE);
    ASSERT_EQ(Eval("/(b)(c)/.exec('abcd').length"), "3");
    JS_ClearRegExpStatics(cx);
    const JSRegExpStatics &res = cx->regExpStatics;
    EXPECT_EQ(res.input, nullptr);
    EXPECT_FALSE(res.multiline);
    EXPECT_EQ(res.parenCount, 0);
    EXPECT_EQ(res.lastMatch.length, 0);
    EXPECT_EQ(res.rightContext.length, 0);
    EXPECT_EQ(Eval("'[' + RegExp.lastMatch + RegExp.$1 + RegExp.lastParen + RegExp.leftContext + "
                   "RegExp.rightContext + RegExp.input + ']' + RegExp.multiline"),
              "[]false");
    EXPECT_EQ(Eval("/a/.exec()"), "error: no input for /a/");
}

TEST_F(RegExpClassTest, ClearingTheRootsForgetsOnlyTheInput)
{
    JS_SetRegExpInput(cx, UStr(u"xyz"), JS_TRUE);
    ASSERT_EQ(Eval("/(b)(c)/.exec('abcd').length"), "3");
    JS_ClearRegExpRoots(cx);
    EXPECT_EQ(cx->regExpStatics.input, nullptr);
    EXPECT_EQ(Eval("[RegExp.input.length, RegExp.multiline, RegExp.lastMatch, RegExp.$2, "
                   "RegExp.leftContext, RegExp.rightContext]"),
              "0,true,bc,c,a,d");
}

TEST_F(RegExpClassTest, TheConstructorCarriesTheStaticsAndTheirPerlNames)
{
    JSObject *ctor = nullptr;
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "RegExp", &v));
    ASSERT_TRUE(JSVAL_IS_OBJECT(v));
    ctor = JSVAL_TO_OBJECT(v);
    ASSERT_EQ(Eval("/(a)(b)/.exec('xaby').length"), "3");
    struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"lastMatch", "ab"}, {"$&", "ab"}, {"lastParen", "b"}, {"$+", "b"},
        {"leftContext", "x"}, {"$`", "x"}, {"rightContext", "y"}, {"$'", "y"},
        {"$1", "a"},         {"$2", "b"},  {"$3", ""},          {"$9", ""},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(JS_GetProperty(cx, ctor, c.name, &v)) << c.name;
        EXPECT_EQ(js_test_text(cx, v), c.text) << c.name;
    }
}

class StrPatFuzzTest : public JSTest {};

/* One literal's string is the source of every RegExp made from it: however
 * many hold it at once (and the copies String methods make for a call),
 * its lock comes off when they are gone, and the string goes with them. */
TEST_F(RegExpClassTest, ASourceSharedByManyRegExpsIsUnlockedWhenTheyGo)
{
    for (int live : {1, 13, 14, 15, 40}) {
        std::string script = "var held = [], s = 'foo';\n"
                             "for (var i = 0; i < " + std::to_string(live) + "; i++) {\n"
                             "  held[i] = new RegExp('shared-o', 'g');\n"
                             "  s.replace(held[i], '0') + s.replace(new RegExp('shared-o'), '');\n"
                             "}\n"
                             "held.length";
        EXPECT_EQ(Eval(script), std::to_string(live));
        JSAtom *atom = js_Atomize(cx, "shared-o", 8, 0);
        ASSERT_NE(atom, nullptr);
        uint32 number = atom->number;  /* the atom itself is freed below */
        uint8 *flagp = js_GetGCThingFlags(rt, ATOM_TO_STRING(atom));
        ASSERT_NE(flagp, nullptr);
        EXPECT_NE(*flagp & GCF_LOCKMASK, GCF_LOCKMASK) << live << " live";
        EXPECT_EQ(Eval("held = null; 0"), "0");
        JS_GC(cx);
        // Every lock is off: the literal's string was collected.
        JSAtom *again = js_Atomize(cx, "shared-o", 8, 0);
        EXPECT_GT(again->number, number) << live << " live";
    }
}

/* RegExps made again from a context's memo share a few source strings of
 * the memo's own, however many live at once: each reads its source back,
 * and once they and their context are gone no lock is left. */
TEST_F(RegExpClassTest, RegExpsMadeAgainShareFewSourceStringsAndLeaveNoLock)
{
    JS_GC(cx);
    uint32 before = rt->gcLockedThings;
    JSContext *maker = JS_NewContext(rt, 8192);
    ASSERT_NE(maker, nullptr);
    JS_SetGlobalObject(maker, global);
    const char script[] = "var held = [], sources = 0;\n"
                          "for (var i = 0; i < 40; i++) {\n"
                          "  held[i] = new RegExp('memo-' + 'shared', 'g');\n"
                          "  sources += held[i].source == 'memo-shared' && held[i].test('memo-shared');\n"
                          "}\n"
                          "sources";
    jsval rval;
    ASSERT_TRUE(JS_EvaluateScript(maker, global, script, sizeof script - 1, "memo.js", 1, &rval));
    EXPECT_EQ(js_test_text(maker, rval), "40");
    JS_GC(cx);
    // A string for every dozen copies or so, not one per copy.
    EXPECT_LE(rt->gcLockedThings, before + 6);
    EXPECT_EQ(Eval("held = null; 0"), "0");
    JS_DestroyContext(maker);
    JS_GC(cx);
    EXPECT_EQ(rt->gcLockedThings, before);
}

TEST_F(StrPatFuzzTest, CorpusReplays)
{
    SpFuzzContext *fc = sp_fuzz_init(cx);
    ASSERT_NE(fc, nullptr);
    int files = 0;
    for (const std::string &path : cvtest_FilesIn(CV_SOURCE_DIR "/js/classes/fuzz/strpat-corpus")) {
        const std::string data = cvtest_ReadFile(path);
        const char *broken = sp_fuzz_one(fc, (const uint8_t *)data.data(), data.size());
        EXPECT_EQ(broken, nullptr) << path << ": " << broken;
        files++;
    }
    EXPECT_GE(files, 17);
    EXPECT_TRUE(js_test_errors.empty()) << js_test_errors.front();
    delete fc;
}

}  // namespace

namespace {

/* A branch callback that lets `budget` calls pass and stops the next. */
int branch_calls, branch_budget;

JSBool count_branches(JSContext *, JSScript *)
{
    return ++branch_calls <= branch_budget;
}

/* Runs call with a callback letting `budget` calls pass: it must stop at
 * the next, with no result and no report. */
void ExpectStoppedQuietly(JSContext *cx, JSObject *global, const std::string &call, int budget)
{
    branch_calls = 0;
    branch_budget = budget;
    js_test_errors.clear();
    jsval rval;
    EXPECT_FALSE(
        JS_EvaluateScript(cx, global, call.data(), (uint16)call.size(), "stop.js", 1, &rval))
        << call;
    EXPECT_EQ(branch_calls, budget + 1) << call;
    EXPECT_TRUE(js_test_errors.empty()) << call;
}

}  // namespace

/* A long match reaches the context's branch callback as a script's loop
 * does: answering false stops a catastrophic pattern with no result and no
 * report, through every method that matches; answering true leaves the
 * result alone. */
TEST_F(RegExpClassTest, TheBranchCallbackStopsALongMatch)
{
    JS_SetBranchCallback(cx, count_branches);
    const std::string input = "'" + std::string(30, 'a') + "!'";
    for (const std::string &call :
         {"/^(a+)+$/.test(" + input + ")", "/^(a+)+$/.exec(" + input + ")",
          input + ".match(/^(a+)+$/)", input + ".replace(/^(a+)+$/, 'x')",
          input + ".search(/^(a+)+$/)", input + ".split(/^(a+)+$/)"}) {
        ExpectStoppedQuietly(cx, global, call, 1000);
    }
    branch_calls = 0;
    branch_budget = 1 << 30;
    EXPECT_EQ(Eval("/^(a+)+$/.test('" + std::string(16, 'a') + "!') + ' ' + "
                   "/^(a+)+$/.test('" + std::string(16, 'a') + "')"),
              "false true");
    EXPECT_GT(branch_calls, 100);
    JS_SetBranchCallback(cx, nullptr);
}

/* Patterns of one unit test or one closure over it are scanned for
 * without the matcher, yet each run still counts as the matcher's one
 * entry: a global replace of 3,000 matches (3,001 runs) reaches the
 * callback 11 times, and stopping it stops the replace quietly. */
TEST_F(RegExpClassTest, TheScansOfOneUnitTestCountTowardTheBranchCallback)
{
    JS_SetBranchCallback(cx, count_branches);
    std::string input;
    for (int i = 0; i < 3000; i++)
        input += "a7,";
    for (const char *pattern : {"/a/g", "/[a]/g", "/\\d+/g", "/a+/g"}) {
        std::string call = "'" + input + "'.replace(" + pattern + ", '')";
        branch_calls = 0;
        branch_budget = 1 << 30;
        EXPECT_EQ(Eval("(" + call + ").length"), "6000") << pattern;
        EXPECT_EQ(branch_calls, 11) << pattern;
        ExpectStoppedQuietly(cx, global, call, 5);
    }
    JS_SetBranchCallback(cx, nullptr);
}
