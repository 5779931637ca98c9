// Regular expressions: compile errors and programs, matching over the table
// shared with Node.js, the match array, the statics, the recursion limit and
// the fuzz corpus.
#include "jstest.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "classes/jsarray.h"
#include "jsgc.h"
#include "jsnode.h"
#include "jsnum.h"
#include "classes/jsregexp.h"
#include "jsregexp_fuzz.h"

#include <cvtest/folder.h>
#include <cvtest/runtimethread.h>
#include <cvtest/needs.h>

namespace {

const char *const kCases = CV_SOURCE_DIR "/js/classes/tests/jsregexp_cases.txt";

// A table field: UTF-8 text in which %{XXXX} is one code unit and %{} nothing.
std::u16string Decode(const std::string &field)
{
    std::u16string out;
    for (size_t i = 0; i < field.size();) {
        unsigned char c = (unsigned char)field[i];
        if (c == '%' && i + 1 < field.size() && field[i + 1] == '{') {
            size_t close = field.find('}', i);
            std::string hex = field.substr(i + 2, close - i - 2);
            if (!hex.empty())
                out.push_back((char16_t)strtoul(hex.c_str(), nullptr, 16));
            i = close + 1;
        } else if (c < 0x80) {
            out.push_back(c);
            i++;
        } else if (c < 0xE0) {
            out.push_back((char16_t)(((c & 0x1F) << 6) | (field[i + 1] & 0x3F)));
            i += 2;
        } else {
            out.push_back((char16_t)(((c & 0x0F) << 12) | ((field[i + 1] & 0x3F) << 6) |
                                     (field[i + 2] & 0x3F)));
            i += 3;
        }
    }
    return out;
}

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back((char)c);
        } else {
            char buf[16];
            snprintf(buf, sizeof buf, "%%{%04X}", c);
            out += buf;
        }
    }
    return out;
}

std::u16string Text(const RegExpSpan &span)
{
    return std::u16string((const char16_t *)span.chars, span.length);
}

std::u16string Text(JSString *str)
{
    return std::u16string((const char16_t *)str->chars, str->length);
}

}  // namespace

// What an array-form execution gave.
struct MatchResult {
    bool matched = false;
    size_t index = 0;           // the array's "index"
    size_t after = 0;           // the index after the match
    std::u16string match;
    std::vector<std::u16string> groups;
};

class RegExpTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        ASSERT_NE(js_InitArrayClass(cx, global), nullptr);
    }

    void TearDown() override
    {
        for (JSRegExp *re : made_)
            js_DestroyRegExp(cx, re);
        JSTest::TearDown();
    }

    // A new string locked for the test's life.
    JSString *U(const std::u16string &s)
    {
        JSString *str = JS_NewUCStringCopyN(cx, (const jschar *)s.data(), (uint16)s.size());
        EXPECT_NE(str, nullptr);
        Keep(STRING_TO_JSVAL(str));
        return str;
    }

    JSRegExp *Compile(const std::u16string &pattern, const char *flags = nullptr)
    {
        JSString *flagstr = flags ? JS_NewStringCopyZ(cx, flags) : nullptr;
        if (flagstr)
            Keep(STRING_TO_JSVAL(flagstr));
        JSRegExp *re = js_NewRegExpOpt(cx, U(pattern), flagstr);
        if (re)
            made_.push_back(re);
        return re;
    }

    void Destroy(JSRegExp *re)
    {
        made_.erase(std::find(made_.begin(), made_.end(), re));
        js_DestroyRegExp(cx, re);
    }

    std::vector<uint8> Program(JSRegExp *re)
    {
        return std::vector<uint8>(re->program, re->program + re->length);
    }

    // Array form from `start`; reads the elements the statics say exist and
    // checks that there is none beyond them.
    MatchResult Exec(JSRegExp *re, JSString *str, size_t start = 0)
    {
        MatchResult r;
        size_t index = start;
        jsval rval = JSVAL_VOID;
        EXPECT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_FALSE, &rval))
            << (js_test_errors.empty() ? "no report" : js_test_errors.back());
        if (rval == JSVAL_NULL || JSVAL_IS_PRIMITIVE(rval))
            return r;
        Keep(rval);
        JSObject *obj = JSVAL_TO_OBJECT(rval);
        r.matched = true;
        r.after = index;
        jsval v;
        EXPECT_TRUE(js_GetProperty(cx, obj, ATOM_TO_JSID(rt->atomState.indexAtom), &v));
        r.index = (size_t)JSVAL_TO_INT(v);
        EXPECT_TRUE(js_GetProperty(cx, obj, ATOM_TO_JSID(rt->atomState.inputAtom), &v));
        EXPECT_EQ(v, STRING_TO_JSVAL(str));
        uint16 count = cx->regExpStatics.parenCount;
        for (uint16 n = 0; n <= count + 1; n++) {
            EXPECT_TRUE(js_GetProperty(cx, obj, INT_TO_JSVAL(n), &v));
            if (n == count + 1) {
                EXPECT_EQ(v, JSVAL_VOID) << "an element beyond the last group";
                break;
            }
            EXPECT_TRUE(JSVAL_IS_STRING(v));
            if (!JSVAL_IS_STRING(v))
                break;
            if (n == 0)
                r.match = Text(JSVAL_TO_STRING(v));
            else
                r.groups.push_back(Text(JSVAL_TO_STRING(v)));
        }
        return r;
    }

    MatchResult Exec(JSRegExp *re, const std::u16string &input, size_t start = 0)
    {
        return Exec(re, U(input), start);
    }

    JSRegExpStatics &Statics() { return cx->regExpStatics; }

    std::u16string Group(uint16 n)  // 1-based, as $n
    {
        const JSRegExpStatics &res = cx->regExpStatics;
        return Text(n <= REGEXP_PAREN_SLOTS ? res.parens[n - 1]
                                            : res.moreParens[n - 1 - REGEXP_PAREN_SLOTS]);
    }

    std::vector<JSRegExp *> made_;
};

// The table shared with Node.js: every row, with the statics it leaves.
TEST_F(RegExpTest, CasesTable)
{
    std::ifstream in(kCases);
    ASSERT_TRUE(in) << kCases;
    std::string line;
    int lineno = 0, rows = 0;
    while (std::getline(in, line)) {
        lineno++;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, '\t');)
            f.push_back(field);
        ASSERT_GE(f.size(), 6u) << "line " << lineno;
        rows++;
        std::u16string pattern = Decode(f[1]), input = Decode(f[3]);
        SCOPED_TRACE("line " + std::to_string(lineno) + ": /" + f[1] + "/" + f[2] + " on " +
                     Narrow(input));
        std::string opts;
        for (char c : f[2]) {
            if (c != 'm')
                opts.push_back(c);
        }
        Statics().multiline = f[2].find('m') != std::string::npos;
        js_test_errors.clear();
        JSRegExp *re = Compile(pattern, opts.c_str());
        if (f[5] == "error") {
            EXPECT_EQ(re, nullptr);
            EXPECT_EQ(js_test_errors.size(), 1u);
            continue;
        }
        ASSERT_NE(re, nullptr) << (js_test_errors.empty() ? "" : js_test_errors[0]);
        MatchResult r = Exec(re, input, (size_t)atoi(f[4].c_str()));
        if (f[5] == "-") {
            EXPECT_FALSE(r.matched);
            continue;
        }
        ASSERT_TRUE(r.matched);
        EXPECT_EQ(r.index, (size_t)atoi(f[5].c_str()));
        EXPECT_EQ(Narrow(r.match), Narrow(Decode(f[6])));
        std::vector<std::string> groups, expected;
        for (auto &g : r.groups)
            groups.push_back(Narrow(g));
        for (size_t k = 7; k < f.size(); k++)
            expected.push_back(Narrow(Decode(f[k])));
        EXPECT_EQ(groups, expected);

        // The statics describe the same match.
        const JSRegExpStatics &res = Statics();
        EXPECT_EQ(Narrow(Text(res.lastMatch)), Narrow(r.match));
        EXPECT_EQ(res.leftContext.length, r.index);
        EXPECT_EQ(Text(res.rightContext), input.substr(r.index + r.match.size()));
        EXPECT_EQ(r.after, r.index + r.match.size());
        EXPECT_EQ(res.parenCount, r.groups.size());
        EXPECT_EQ(Narrow(Text(res.lastParen)), groups.empty() ? "" : groups.back());
        Destroy(re);
    }
    EXPECT_GT(rows, 100);
}

// The same table's "std" rows against Node.js itself, when it is installed.
TEST(RegExpNodeTest, StandardRowsAgreeWithNode)
{
    CVTEST_NEEDS(js_test_have_node(), "node");
    js_test_expect_node_agrees("jsregexp_cases.js", {"jsregexp_cases.txt"}, false);
}

TEST_F(RegExpTest, CompileErrorsWithTheirMessages)
{
    const struct {
        std::u16string pattern;
        const char *message;
    } rows[] = {
        {u"a**", "regular expression before * could be empty"},
        {u"a?*", "regular expression before * could be empty"},
        {u"()*", "regular expression before * could be empty"},
        {u"a{0,1}*", "regular expression before * could be empty"},
        {u"(a*)+", "regular expression before + could be empty"},
        {u"a*+", "regular expression before + could be empty"},
        {u"a{", "invalid quantifier {"},
        {u"a{x}", "invalid quantifier {x}"},
        {u"a{,2}", "invalid quantifier {,2}"},
        {u"a{0}", "zero quantifier {0}"},
        {u"a{0,0}", "zero quantifier {0,0}"},
        {u"a{2,1}", "maximum 1} less than minimum"},
        {u"a{65536}", "overlarge minimum {65536}"},
        {u"a{99999999999}b", "overlarge minimum {99999999999}b"},
        {u"a{1,65536}x", "overlarge maximum 65536}x"},
        {u"a{2", "unterminated quantifier {2"},
        {u"a{2,3x", "unterminated quantifier {2,3x"},
        {u"(a", "unterminated parenthetical (a"},
        {u"x(a(b)", "unterminated parenthetical (a(b)"},
        {u"[", "unterminated character class ["},
        {u"[^", "unterminated character class [^"},
        {u"[]", "unterminated character class []"},
        {u"[^]", "unterminated character class [^]"},
        {u"x[ab", "unterminated character class [ab"},
        {u"[a\\]", "unterminated character class [a\\]"},
        {u"a\\", "trailing \\ in regular expression"},
        {u"[z-a]", "invalid range in character class"},
        {u"[\\x62-a]", "invalid range in character class"},
        {u"[\u03A9-\u03A8]", "invalid range in character class"},
        // The first error ends the compile: parsing comes before classes.
        {u"[z-a](", "unterminated parenthetical ("},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(Narrow(row.pattern));
        js_test_errors.clear();
        EXPECT_EQ(Compile(row.pattern), nullptr);
        ASSERT_EQ(js_test_errors.size(), 1u);
        EXPECT_EQ(js_test_errors[0], row.message);
    }
}

TEST_F(RegExpTest, PatternsThatCompile)
{
    for (const char16_t *pattern :
         {u"", u"a*?", u"a+*", u"a{0,}", u"a{65535}", u"(a|)*", u"(a|)+", u"x)y", u"[]a]",
          u"[a-]", u"[\\d-z]", u"x|[-a]", u"[z-]|a", u"\\^a|b", u"\\b*", u"{", u"}", u"a}"}) {
        SCOPED_TRACE(Narrow(pattern));
        EXPECT_NE(Compile(pattern), nullptr) << (js_test_errors.empty() ? "" : js_test_errors[0]);
    }
    EXPECT_TRUE(js_test_errors.empty());
}

TEST_F(RegExpTest, FlagsText)
{
    const struct {
        const char *flags;
        uint8 expected;
    } rows[] = {{nullptr, 0},
                {"", 0},
                {"g", JSREG_GLOB},
                {"i", JSREG_FOLD},
                {"gi", JSREG_GLOB | JSREG_FOLD},
                {"ig", JSREG_GLOB | JSREG_FOLD},
                {"gg", JSREG_GLOB}};
    for (auto &row : rows) {
        JSRegExp *re = Compile(u"a", row.flags);
        ASSERT_NE(re, nullptr);
        EXPECT_EQ(re->flags, row.expected);
        EXPECT_EQ(re->lastIndex, 0);
    }
    EXPECT_EQ(Compile(u"a", "gx"), nullptr);
    // The message shows the low byte of the offending code unit.
    JSString *wide = U(u"\u0178");
    EXPECT_EQ(js_NewRegExpOpt(cx, U(u"a"), wide), nullptr);
    EXPECT_EQ(js_test_errors, (std::vector<std::string>{"invalid regular expression flag x",
                                                        "invalid regular expression flag x"}));
}

// Byte programs: the scanning op in front, literals merged and split, the
// wide and folded forms, alternatives, loops and repeats.
TEST_F(RegExpTest, Programs)
{
    using P = std::vector<uint8>;
    const struct {
        std::u16string pattern;
        const char *flags;
        P program;
    } rows[] = {
        {u"abc", nullptr, {RX_FIRST_CHAR_ANCHOR, RX_CHAR, 'a', RX_LITERAL, 3, 'a', 'b', 'c'}},
        {u"abc", "i",
         {RX_FIRST_CHAR_ANCHOR, RX_CHAR_FOLDED, 'a', RX_LITERAL_FOLDED, 3, 'a', 'b', 'c'}},
        {u"a\\nb", nullptr, {RX_FIRST_CHAR_ANCHOR, RX_CHAR, 'a', RX_LITERAL, 3, 'a', 10, 'b'}},
        {u"\u03A9x", nullptr,
         {RX_FIRST_CHAR_ANCHOR, RX_WIDE_CHAR, 0x03, 0xA9, RX_WIDE_LITERAL, 2, 0xA9, 0x03, 'x', 0}},
        {u"x*", nullptr, {RX_ANCHOR, RX_STAR, RX_CHAR, 'x'}},
        {u"a+?", nullptr, {RX_ANCHOR, RX_ALTERNATIVE, 0, 6, RX_PLUS, RX_CHAR, 'a'}},
        {u"\\d?", nullptr, {RX_ANCHOR, RX_OPTIONAL, RX_DIGIT}},
        {u"^a$", nullptr, {RX_LINE_START, RX_CHAR, 'a', RX_LINE_END}},
        {u"$", nullptr, {RX_END_ONLY}},
        {u"(a)\\1", "i",
         {RX_FIRST_CHAR_ANCHOR, RX_CHAR_FOLDED, 'a', RX_GROUP_START, 0, 0, RX_CHAR_FOLDED, 'a',
          RX_GROUP_END, 0, 0, RX_BACKREF_FOLDED, 0, 0}},
        {u"a{2,5}", nullptr, {RX_ANCHOR, RX_REPEAT, 0, 9, 0, 2, 0, 5, RX_CHAR, 'a'}},
        {u"(ab)*", nullptr,
         {RX_ANCHOR, RX_ALTERNATIVE, 0, 16, RX_GROUP_START, 0, 0, RX_LITERAL, 2, 'a', 'b',
          RX_GROUP_END, 0, 0, RX_JUMP, 0xFF, 0xF3}},
        {u"(ab)+", nullptr,
         {RX_ANCHOR, RX_JUMP, 0, 6, RX_ALTERNATIVE, 0, 16, RX_GROUP_START, 0, 0, RX_LITERAL, 2,
          'a', 'b', RX_GROUP_END, 0, 0, RX_JUMP, 0xFF, 0xF3}},
        {u"a|b|", nullptr,
         {RX_ANCHOR, RX_ALTERNATIVE, 0, 8, RX_CHAR, 'a', RX_JUMP, 0, 12, RX_ALTERNATIVE, 0, 8,
          RX_CHAR, 'b', RX_JUMP, 0, 4, RX_EMPTY}},
        {u".*", nullptr, {RX_ANCHOR, RX_ANY_RUN}},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(Narrow(row.pattern));
        JSRegExp *re = Compile(row.pattern, row.flags);
        ASSERT_NE(re, nullptr);
        EXPECT_EQ(Program(re), row.program);
    }
}

TEST_F(RegExpTest, ProgramsOfClassesAndLongLiterals)
{
    // Alternatives' first units join into one class bitmap.
    JSRegExp *re = Compile(u"(a)|b");
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->parenCount, 1);
    ASSERT_EQ(re->length, 50);
    EXPECT_EQ(re->program[0], RX_FIRST_CHAR_ANCHOR);
    EXPECT_EQ(re->program[1], RX_CLASS);
    std::vector<uint8> bits(32, 0);
    bits['a' >> 3] |= 1 << ('a' & 7);
    bits['b' >> 3] |= 1 << ('b' & 7);
    EXPECT_EQ(std::vector<uint8>(re->program + 2, re->program + 34), bits);
    EXPECT_EQ(std::vector<uint8>(re->program + 34, re->program + 50),
              (std::vector<uint8>{RX_ALTERNATIVE, 0, 14, RX_GROUP_START, 0, 0, RX_CHAR, 'a',
                                  RX_GROUP_END, 0, 0, RX_JUMP, 0, 5, RX_CHAR, 'b'}));

    // A class with a member above 255 is wide, its bitmap just big enough;
    // negation starts from a full bitmap.
    re = Compile(u"[a\u03A9]");
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(re->program[1], RX_WIDE_CLASS);
    uint16 size = (uint16)(re->program[2] << 8 | re->program[3]);
    EXPECT_EQ(size, (0x3A9 + 8) / 8);
    EXPECT_EQ(re->length, 1 + 3 + size);
    re = Compile(u"[^b]");
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->program[1], RX_NOT_CLASS);
    EXPECT_EQ(re->program[2 + ('b' >> 3)], (uint8) ~(1 << ('b' & 7)));
    // Under ignore case a class holds the case forms of its members.
    re = Compile(u"[\u00FF]", "i");
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->program[1], RX_WIDE_CLASS);

    // A literal of 300 units is two literal ops of 255 and 45 units.
    re = Compile(std::u16string(300, 'a'));
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(re->length, 3 + 2 + 255 + 2 + 45);
    EXPECT_EQ(re->program[3], RX_LITERAL);
    EXPECT_EQ(re->program[4], 255);
    EXPECT_EQ(re->program[5 + 255], RX_LITERAL);
    EXPECT_EQ(re->program[6 + 255], 45);
    EXPECT_TRUE(Exec(re, std::u16string(301, 'a')).matched);
    EXPECT_FALSE(Exec(re, std::u16string(299, 'a')).matched);
}

TEST_F(RegExpTest, ProgramTooLargeForARecord)
{
    std::u16string pattern;
    while (pattern.size() + 3 <= JSSTRING_MAX)
        pattern += u"[a]";
    EXPECT_EQ(Compile(pattern), nullptr);
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"out of memory"});
}

TEST_F(RegExpTest, SourceLockedWhileTheRegExpLives)
{
    JSString *source = JS_NewStringCopyZ(cx, "a(b)c");
    ASSERT_NE(source, nullptr);
    JSRegExp *re = js_NewRegExp(cx, source, 0);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->source, source);
    EXPECT_EQ(*js_GetGCThingFlags(rt, source) & GCF_LOCKMASK, GCF_LOCKBIT);
    JS_GC(cx);
    EXPECT_EQ(Text(re->source), u"a(b)c");
    js_DestroyRegExp(cx, re);
    EXPECT_EQ(*js_GetGCThingFlags(rt, source) & GCF_LOCKMASK, 0);
    // A failed compile leaves no lock.
    JSString *bad = U(u"(");
    EXPECT_EQ(js_NewRegExp(cx, bad, 0), nullptr);
    EXPECT_EQ(*js_GetGCThingFlags(rt, bad) & GCF_LOCKMASK, GCF_LOCKBIT);
}

TEST_F(RegExpTest, MatchArrayElementsThenIndexAndInput)
{
    JSRegExp *re = Compile(u"(a)|(b)");
    JSString *str = U(u"xb");
    size_t index = 0;
    jsval rval;
    ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_FALSE, &rval));
    Keep(rval);
    EXPECT_EQ(index, 2u);
    JSIdArray *ids = JS_Enumerate(cx, JSVAL_TO_OBJECT(rval));
    ASSERT_NE(ids, nullptr);
    std::vector<std::string> names;
    for (jsint i = 0; i < ids->length; i++) {
        jsval v;
        JS_IdToValue(cx, ids->vector[i], &v);
        names.push_back(js_test_text(cx, v));
    }
    JS_DestroyIdArray(cx, ids);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "index", "input"}));
    MatchResult r = Exec(re, str);
    EXPECT_EQ(r.groups, (std::vector<std::u16string>{u"", u"b"}));

    // A group that never closed leaves the array with the match alone.
    re = Compile(u"(a)|b");
    r = Exec(re, u"b");
    EXPECT_EQ(r.match, u"b");
    EXPECT_TRUE(r.groups.empty());
    EXPECT_EQ(Statics().parenCount, 0);
    EXPECT_EQ(Statics().lastParen.length, 0);
}

TEST_F(RegExpTest, TestFormIndexAndStart)
{
    JSRegExp *re = Compile(u"o", "g");
    JSString *str = U(u"foo");
    size_t index = 0;
    jsval rval;
    for (size_t expected : {2u, 3u}) {
        ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
        EXPECT_EQ(rval, JSVAL_TRUE);
        EXPECT_EQ(index, expected);
    }
    ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
    EXPECT_EQ(rval, JSVAL_NULL);
    EXPECT_EQ(index, 3u);  // unchanged without a match

    // A start beyond the string is its length.
    re = Compile(u"x*");
    index = 99;
    ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
    EXPECT_EQ(rval, JSVAL_TRUE);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(Statics().leftContext.length, 3);

    // The test form answers true alone.
    index = 0;
    ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
    EXPECT_EQ(rval, JSVAL_TRUE);
}

// A result that cannot be built fails the call, lets the half-made array
// and its strings be collected, and leaves the statics alone.
TEST_F(RegExpTest, FailedResultClearsNewbornsAndKeepsStatics)
{
    JSRegExp *re = Compile(u"b(c)");
    ASSERT_TRUE(Exec(re, u"abc").matched);
    JSString *input = U(u"xbcx");
    // A heap with room for a few things more, filled with doubles that a
    // rooted object holds; then one thing is given back.  The match array
    // takes it and its first string finds no room.
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    rt->gcMaxBytes = rt->gcBytes + 16 * (GC_THING_SIZE + 1);
    jsint n = 0;
    for (jsval v; js_NewDoubleValue(cx, n, &v); n++)
        ASSERT_TRUE(JS_SetElement(cx, holder, n, &v));
    ASSERT_GT(n, 0);
    ASSERT_TRUE(JS_DeleteElement(cx, holder, n - 1));
    JS_GC(cx);
    // The collection may free more than the one; the holder takes all but
    // one of the freed things back.
    int freed = 0;
    for (JSGCThing *thing = rt->gcFreeList; thing; thing = thing->next)
        freed++;
    ASSERT_EQ(rt->gcBytes + freed * (GC_THING_SIZE + 1), rt->gcMaxBytes);
    for (jsval v; --freed > 0; n++) {
        ASSERT_TRUE(js_NewDoubleValue(cx, n, &v));
        ASSERT_TRUE(JS_SetElement(cx, holder, n, &v));
    }
    js_test_errors.clear();

    size_t index = 0;
    jsval rval = JSVAL_VOID;
    EXPECT_FALSE(js_ExecuteRegExp(cx, re, input, &index, JS_FALSE, &rval));
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"out of memory"});
    EXPECT_EQ(cx->newborn[GCX_OBJECT], nullptr);
    EXPECT_EQ(cx->newborn[GCX_STRING], nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Text(Statics().rightContext), u"");
    EXPECT_EQ(Text(Statics().leftContext), u"a");
    rt->gcMaxBytes = 0xFFFFFFFFu;
    JS_RemoveRoot(cx, &holder);
}

TEST_F(RegExpTest, StaticsOfTheLastMatch)
{
    JSRegExp *re = Compile(u"(\\w+)@(\\w+)");
    MatchResult r = Exec(re, u"mail joe@host now");
    ASSERT_TRUE(r.matched);
    const JSRegExpStatics &res = Statics();
    EXPECT_EQ(Text(res.lastMatch), u"joe@host");
    EXPECT_EQ(res.parenCount, 2);
    EXPECT_EQ(Group(1), u"joe");
    EXPECT_EQ(Group(2), u"host");
    EXPECT_EQ(Text(res.lastParen), u"host");
    EXPECT_EQ(Text(res.leftContext), u"mail ");
    EXPECT_EQ(Text(res.rightContext), u" now");

    // A failed match changes nothing.
    EXPECT_FALSE(Exec(Compile(u"zz"), u"abc").matched);
    EXPECT_EQ(Text(res.lastMatch), u"joe@host");
    EXPECT_EQ(Group(2), u"host");

    // /a.c/ on xxabcxx: the contexts are "xx" in every version when the
    // search starts at 0; from a later start, version 1.2 counts the left
    // context from the start index.
    re = Compile(u"a.c");
    for (JSVersion v : {JSVERSION_DEFAULT, JSVERSION_1_2}) {
        JS_SetVersion(cx, v);
        r = Exec(re, u"xxabcxx");
        EXPECT_EQ(r.index, 2u);
        EXPECT_EQ(Text(res.leftContext), u"xx");
        EXPECT_EQ(Text(res.rightContext), u"xx");
    }
    JS_SetVersion(cx, JSVERSION_DEFAULT);
    Exec(re, u"xxabc", 1);
    EXPECT_EQ(Text(res.leftContext), u"xx");
    JS_SetVersion(cx, JSVERSION_1_2);
    Exec(re, u"xxabc", 1);
    EXPECT_EQ(Text(res.leftContext), u"x");
}

TEST_F(RegExpTest, TwentyGroupsReachTheStatics)
{
    std::u16string pattern, input;
    for (char16_t c = 'a'; c < 'a' + 20; c++) {
        pattern += u"(" + std::u16string(1, c) + u")";
        input += c;
    }
    MatchResult r = Exec(Compile(pattern), input);
    ASSERT_TRUE(r.matched);
    EXPECT_EQ(r.groups.size(), 20u);
    EXPECT_EQ(Statics().parenCount, 20);
    EXPECT_EQ(Statics().moreLength, 20);  // 10 at first, grown once
    for (uint16 n = 1; n <= 20; n++)
        EXPECT_EQ(Group(n), std::u16string(1, (char16_t)('a' + n - 1)));
    EXPECT_EQ(Text(Statics().lastParen), u"t");

    // Fewer groups later leave the extra array as it is.
    RegExpSpan *more = Statics().moreParens;
    Exec(Compile(pattern.substr(0, 33)), input);
    EXPECT_EQ(Statics().parenCount, 11);
    EXPECT_EQ(Statics().moreParens, more);
    EXPECT_EQ(Statics().moreLength, 20);
}

// The statics keep the matched string alive: it has no other root here.
TEST_F(RegExpTest, StaticsKeepTheMatchedStringAlive)
{
    JSRegExp *re = Compile(u"b(c)");
    JSString *str = JS_NewStringCopyZ(cx, "abcd");
    ASSERT_NE(str, nullptr);
    size_t index = 0;
    jsval rval;
    ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
    JS_NewStringCopyZ(cx, "another newborn string");
    js_ForceGC(cx);
    EXPECT_EQ(Text(Statics().lastMatch), u"bc");
    EXPECT_EQ(Group(1), u"c");
    EXPECT_EQ(Text(Statics().rightContext), u"d");

    js_ClearRegExpStatics(cx);
    EXPECT_EQ(Statics().matched, nullptr);
    EXPECT_EQ(Statics().parenCount, 0);
    EXPECT_EQ(Statics().lastMatch.length, 0);
    EXPECT_EQ(Statics().parens[0].length, 0);
    EXPECT_NE(Statics().lastMatch.chars, nullptr);
}

TEST_F(RegExpTest, StaticsMultilineAndInputRoot)
{
    JSRegExp *re = Compile(u"^b");
    EXPECT_FALSE(Exec(re, u"a\nb").matched);
    Statics().multiline = JS_TRUE;
    EXPECT_EQ(Exec(re, u"a\nb").index, 2u);

    // The input field is a root of its own.
    Statics().input = JS_NewStringCopyZ(cx, "kept as input");
    JS_NewStringCopyZ(cx, "another newborn string");
    js_ForceGC(cx);
    EXPECT_EQ(Text(Statics().input), u"kept as input");
}

// Each mended fault of the pre-test, the end of the input and the captures.
TEST_F(RegExpTest, AnchorPreTestJoinsMemberBitmaps)
{
    // The class escapes and ranges of members stay members: no spurious
    // range, no accidental negation.
    JSRegExp *re = Compile(u"x|[-a]");
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(re->program[1], RX_CLASS);
    int members = 0;
    for (int c = 0; c < 256; c++) {
        if (re->program[2 + (c >> 3)] & (1 << (c & 7))) {
            members++;
            EXPECT_TRUE(c == 'x' || c == '-' || c == 'a') << c;
        }
    }
    EXPECT_EQ(members, 3);
    EXPECT_EQ(Exec(Compile(u"\\^a|b"), u"xb").index, 1u);
    EXPECT_EQ(Exec(Compile(u"[z-]|a"), u"xa").index, 1u);
    // A class escape joins only itself; mixed with a unit there is no test.
    EXPECT_EQ(Compile(u"\\d|\\d+x")->program[1], RX_DIGIT);
    EXPECT_EQ(Compile(u"\\d|x")->program[0], RX_ANCHOR);
    EXPECT_EQ(Exec(Compile(u"\\d|x"), u"-\u0663").index, 1u);
    // Under ignore case only one literal unit can be a test.
    EXPECT_EQ(Compile(u"ab|ac", "i")->program[1], RX_CHAR_FOLDED);
    EXPECT_EQ(Compile(u"a|b", "i")->program[0], RX_ANCHOR);
}

TEST_F(RegExpTest, SingleUnitTestsFailAtTheEnd)
{
    // The string's terminating 0 is no unit: negated tests and a literal 0
    // fail there, closures stop before it.
    const struct {
        std::u16string pattern;
        const char16_t *match;  // null: no match
    } rows[] = {
        {u"a[^b]", nullptr},   {u"a[^\\u03A9]", nullptr}, {u"a\\D", nullptr},
        {u"a\\W", nullptr},    {u"a\\S+", nullptr},       {u"a\\0", nullptr},
        {u"a.", nullptr},      {u"a[^b]*$", u"a"},        {u"a\\D?$", u"a"},
        {u"a[^\\u03A9]*", u"a"},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(Narrow(row.pattern));
        MatchResult r = Exec(Compile(row.pattern), u"a");
        EXPECT_EQ(r.matched, row.match != nullptr);
        EXPECT_EQ(r.match, row.match ? row.match : u"");
    }
}

TEST_F(RegExpTest, ClassEscapesFollowTheCharacterTables)
{
    // The scans and runs of the class escapes decide ASCII units on their
    // own: over every unit, each run that \d+ and the others find is a
    // whole run of units the character tables put in the class.
    const struct {
        const char16_t *pattern;
        bool (*in)(jschar c);
    } rows[] = {
        {u"\\d+", [](jschar c) { return (bool)JS_ISDIGIT(c); }},
        {u"\\D+", [](jschar c) { return !JS_ISDIGIT(c); }},
        {u"\\w+", [](jschar c) { return (bool)JS_ISWORD(c); }},
        {u"\\W+", [](jschar c) { return !JS_ISWORD(c); }},
        {u"\\s+", [](jschar c) { return (bool)JS_ISSPACE(c); }},
        {u"\\S+", [](jschar c) { return !JS_ISSPACE(c); }},
    };
    // One string of the longest length holds every unit but 0.
    static_assert(JSSTRING_MAX == 65535, "every unit but 0 fits one string");
    {
        std::u16string all;
        for (uint32 c = 1; c < 65536; c++)
            all.push_back((char16_t)c);
        JSString *str = U(all);
        for (auto &row : rows) {
            SCOPED_TRACE(Narrow(row.pattern));
            JSRegExp *re = Compile(row.pattern);
            ASSERT_NE(re, nullptr);
            size_t index = 0, expected = 0;
            for (;;) {
                while (expected < all.size() && !row.in(all[expected]))
                    expected++;
                size_t end = expected;
                while (end < all.size() && row.in(all[end]))
                    end++;
                jsval rval;
                ASSERT_TRUE(js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval));
                if (expected == all.size()) {
                    EXPECT_EQ(rval, JSVAL_NULL);
                    break;
                }
                ASSERT_EQ(rval, JSVAL_TRUE);
                ASSERT_EQ(Statics().lastMatch.chars - str->chars, (ptrdiff_t)expected);
                ASSERT_EQ(index, end);
                expected = end;
            }
        }
    }
}

TEST_F(RegExpTest, FailedAttemptsLeaveNoCaptures)
{
    // The repeat's group matched at 0 before "b" failed there; the match is
    // at 2 and so is its group.
    JSString *str = U(u"acab");
    MatchResult r = Exec(Compile(u"(a){1}b"), str);
    ASSERT_TRUE(r.matched);
    EXPECT_EQ(r.index, 2u);
    EXPECT_EQ(Statics().parens[0].chars - str->chars, 2);

    // A group of an alternative that failed is not recorded at all.
    r = Exec(Compile(u"(a){1}x|ab"), u"ab");
    EXPECT_EQ(r.match, u"ab");
    EXPECT_EQ(Statics().parenCount, 0);
    // Nor does a back reference see it.
    r = Exec(Compile(u"(a){1}b|\\1c"), u"ac");
    EXPECT_EQ(r.index, 1u);
    EXPECT_EQ(r.match, u"c");
}

TEST_F(RegExpTest, WhichIterationAGroupKeeps)
{
    // A loop keeps the last iteration, a counted repeat the first.
    JSString *str = U(u"ab");
    Exec(Compile(u"(a|b)*"), str);
    EXPECT_EQ(Statics().parens[0].chars - str->chars, 1);
    Exec(Compile(u"(a|b){2}"), str);
    EXPECT_EQ(Statics().parens[0].chars - str->chars, 0);
    EXPECT_EQ(Group(1), u"a");
    // A counted repeat never gives a repetition back.
    EXPECT_FALSE(Exec(Compile(u"a{1,3}a"), u"aaa").matched);
    EXPECT_TRUE(Exec(Compile(u"a{1,3}b"), u"aaab").matched);
}

TEST_F(RegExpTest, LoopsWithoutProgressEnd)
{
    for (const char16_t *p : {u"(a|)*", u"(x*){2,}", u"(\\b)+", u"((a|)+)+b", u"(a|\\b)*c"}) {
        SCOPED_TRACE(Narrow(p));
        JSRegExp *re = Compile(p);
        ASSERT_NE(re, nullptr);
        for (const char16_t *input : {u"", u"aa", u"ab c", u"aab"})
            Exec(re, input);
    }
    EXPECT_EQ(Exec(Compile(u"((a|)+)+b"), u"aab").match, u"aab");
    EXPECT_EQ(Exec(Compile(u"(a|\\b)*c"), u"ac").match, u"ac");
}

TEST_F(RegExpTest, CaseTablesUnderIgnoreCase)
{
    // Every unit with a case form matches that form under ignore case, as a
    // literal, in a class and through a back reference (every 5th unit).
    int pairs = 0;
    for (uint32 c = 1; c < 0xFFFF; c += 5) {
        jschar u = js_ToUpper((jschar)c), l = js_ToLower((jschar)c);
        jschar other = u != c ? u : l;
        if (other == c)
            continue;
        char hex[16];
        snprintf(hex, sizeof hex, "\\u%04X", (unsigned)c);
        std::u16string unit(hex, hex + strlen(hex));
        std::u16string input(1, (char16_t)other);
        SCOPED_TRACE(hex);
        EXPECT_TRUE(Exec(Compile(unit, "i"), input).matched);
        EXPECT_TRUE(Exec(Compile(u"[" + unit + u"]", "i"), input).matched);
        std::u16string twice = std::u16string(1, (char16_t)c) + input;
        EXPECT_TRUE(Exec(Compile(u"(" + unit + u")\\1", "i"), twice).matched);
        EXPECT_FALSE(Exec(Compile(unit), input).matched);
        pairs++;
    }
    EXPECT_GT(pairs, 100);
    // Units whose upper-case forms lower to the same unit fold too.
    EXPECT_TRUE(Exec(Compile(u"s", "i"), u"\u017F").matched);
    EXPECT_TRUE(Exec(Compile(u"\u017F", "i"), u"S").matched);
}

TEST_F(RegExpTest, RecursionLimitIsReported)
{
    // Deep nesting stops the parser.
    std::u16string deep = std::u16string(16000, '(') + u"a" + std::u16string(16000, ')');
    EXPECT_EQ(Compile(deep), nullptr);
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"too much recursion"});

    // A loop over a long input stops the matcher; a short one matches.
    JSRegExp *re = Compile(u"(a|b)*c");
    std::u16string input;
    for (int i = 0; i < 100; i++)
        input += u"ab";
    EXPECT_EQ(Exec(re, input + u"c").match.size(), input.size() + 1);
    while (input.size() < 30000)
        input += input;
    size_t index = 0;
    jsval rval;
    js_test_errors.clear();
    EXPECT_FALSE(js_ExecuteRegExp(cx, re, U(input.substr(0, 30000)), &index, JS_FALSE, &rval));
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"too much recursion"});
}

namespace {

struct ThreadMatch {
    JSContext *cx;
    JSRegExp *re;
    JSString *deep, *shallow;
    JSString *nested;  // a pattern of deeply nested groups
    JSBool deepOk, shallowOk;
    jsval shallowResult;
    JSRegExp *compiled;
    std::vector<std::string> errors, compileErrors;
};

void MatchOnThread(void *arg, void *)
{
    auto *m = static_cast<ThreadMatch *>(arg);
    size_t index = 0;
    jsval rval;
    js_test_errors.clear();
    m->deepOk = js_ExecuteRegExp(m->cx, m->re, m->deep, &index, JS_TRUE, &rval);
    m->errors = js_test_errors;
    index = 0;
    m->shallowOk = js_ExecuteRegExp(m->cx, m->re, m->shallow, &index, JS_TRUE, &m->shallowResult);
    js_test_errors.clear();
    m->compiled = js_NewRegExp(m->cx, m->nested, 0);
    m->compileErrors = js_test_errors;
}

}  // namespace

TEST_F(RegExpTest, RecursionOnARuntimeThreadStopsWithinItsStack)
{
    // The loop recurses a few frames per unit and the parser a few per
    // group: two hundred of either fit the process's stack, but not a
    // runtime thread's 16 KB, whose live part every switch copies out.
    JSRegExp *re = Compile(u"(a|b)*c");
    std::u16string input;
    while (input.size() < 200)
        input += u"ab";
    std::u16string nested = std::u16string(200, '(') + u"a" + std::u16string(200, ')');
    ThreadMatch m = {cx, re, U(input + u"c"), U(u"abc"), U(nested), JS_FALSE, JS_FALSE,
                     JSVAL_VOID, nullptr, {}, {}};
    EXPECT_TRUE(Exec(re, m.deep).matched);
    EXPECT_NE(Compile(nested), nullptr);
    cvtest_RunOnRuntimeThread(MatchOnThread, &m, 16384);
    EXPECT_FALSE(m.deepOk);
    EXPECT_EQ(m.errors, std::vector<std::string>{"too much recursion"});
    EXPECT_TRUE(m.shallowOk);
    EXPECT_EQ(m.shallowResult, JSVAL_TRUE);
    EXPECT_EQ(m.compiled, nullptr);
    EXPECT_EQ(m.compileErrors, std::vector<std::string>{"too much recursion"});
}

TEST_F(RegExpTest, FuzzCorpusReplays)
{
    int files = 0;
    for (const std::string &path : cvtest_FilesIn(CV_SOURCE_DIR "/js/classes/fuzz/corpus")) {
        const std::string data = cvtest_ReadFile(path);
        const char *broken = rx_fuzz_one(cx, (const uint8_t *)data.data(), data.size());
        EXPECT_EQ(broken, nullptr) << path << ": " << broken;
        files++;
    }
    EXPECT_GE(files, 24);
}
