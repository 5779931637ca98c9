// The String class from C++: the long-text search against a plain scan,
// escape and unescape over random text and every mask, and the element
// hooks of String objects.
#include "jsstdclass.h"

#include <string.h>

#include <random>

#include "classes/jsstrclass.h"

// The first place at or after start where pat occurs in text, or -1.
static jsint PlainIndex(const std::u16string &text, const std::u16string &pat, size_t start)
{
    size_t at = text.find(pat, start);
    return at == std::u16string::npos ? -1 : (jsint)at;
}

static std::u16string RandomText(std::mt19937 &rng, const std::u16string &alphabet, size_t n)
{
    std::u16string s(n, u' ');
    for (char16_t &c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

// Horspool finds what the plain scan finds, or declines (-2) exactly when
// the pattern holds a unit of 256 or more before its last one.
TEST(StringSearch, HorspoolAgreesWithPlainScan)
{
    std::mt19937 rng(1998);
    const std::u16string alphabets[] = {u"ab", u"abc", u"a\u0100b", u"xyz\u00FF\u0101",
                                        u"abcdefghijklmnopqrstuvwxyz"};
    for (int trial = 0; trial < 3000; trial++) {
        const std::u16string &alphabet = alphabets[trial % 5];
        std::u16string text = RandomText(rng, alphabet, 1 + rng() % 1500);
        size_t m = 2 + (trial % 7 == 0 ? rng() % 254 : rng() % 9);
        std::u16string pat;
        if (rng() % 2 && m <= text.size()) {
            pat = text.substr(rng() % (text.size() - m + 1), m);  // present at least once
        } else {
            pat = RandomText(rng, alphabet, m);
        }
        size_t start = rng() % (text.size() + 1);
        jsint got = js_FastIndexOf((const jschar *)text.data(), (jsint)text.size(),
                                   (const jschar *)pat.data(), (jsint)m, (jsint)start);
        bool wide = false;
        for (size_t i = 0; i + 1 < m; i++)
            wide |= pat[i] >= 256;
        if (wide) {
            EXPECT_EQ(got, -2) << "trial " << trial;
        } else {
            EXPECT_EQ(got, PlainIndex(text, pat, start)) << "trial " << trial;
        }
    }
}

class StrClassTest : public StdClassTest {};

// indexOf on long and short texts, with the fast search, its fallback for
// wide patterns and the plain scan, agrees with a plain search.
TEST_F(StrClassTest, IndexOfAgreesWithPlainSearch)
{
    std::mt19937 rng(42);
    for (int trial = 0; trial < 300; trial++) {
        std::u16string text = RandomText(rng, u"ab\u0100", 1 + rng() % 1200);
        size_t m = 1 + rng() % 5;
        std::u16string pat = m <= text.size() && rng() % 2
                                 ? text.substr(rng() % (text.size() - m + 1), m)
                                 : RandomText(rng, u"ab\u0100", m);
        size_t start = rng() % (text.size() + 1);
        jsval r = Method(UStr(text), "indexOf", {UStr(pat), INT_TO_JSVAL((jsint)start)});
        ASSERT_TRUE(JSVAL_IS_INT(r));
        EXPECT_EQ(JSVAL_TO_INT(r), PlainIndex(text, pat, start)) << "trial " << trial;
    }
    // A 600-unit text and a 3-unit pattern holding U+0100 in front: the
    // fast search declines and the scan finds it.
    std::u16string text(600, u'x');
    text.replace(590, 3, u"\u0100yz");
    EXPECT_EQ(Method(UStr(text), "indexOf", {UStr(u"\u0100yz")}), INT_TO_JSVAL(590));
}

// unescape undoes escape under every mask, except that mask 2 writes a
// space as "+", which unescape keeps; escape writes only the units its
// mask allows, "%" and upper-case hexadecimal digits.
TEST_F(StrClassTest, UnescapeUndoesEscapeUnderEveryMask)
{
    std::mt19937 rng(7);
    const std::u16string alphabet = u" +/@*_-.%aZ09~\t\u00E9\u00FF\u0100\u20AC\uFFFF";
    for (int trial = 0; trial < 400; trial++) {
        std::u16string s = RandomText(rng, alphabet, rng() % 40);
        jsint mask = trial % 8;
        jsval escaped = Method(OBJECT_TO_JSVAL(global), "escape", {UStr(s), INT_TO_JSVAL(mask)});
        ASSERT_TRUE(JSVAL_IS_STRING(escaped));
        for (char16_t c : Text(escaped)) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || std::u16string(u"@*_-.%").find(c) !=
                                                        std::u16string::npos;
            EXPECT_TRUE(plain || (c == '+' && (mask & 4 || mask == 2)) || (c == '/' && mask & 4))
                << "mask " << mask << " unit " << (int)c;
        }
        jsval back = Method(OBJECT_TO_JSVAL(global), "unescape", {escaped});
        std::u16string expected = s;
        if (mask == 2) {
            for (char16_t &c : expected)
                c = c == u' ' ? u'+' : c;
        }
        EXPECT_EQ(Text(back), expected) << "mask " << mask;
    }
}

// Elements of String objects come from the resolve and enumerate hooks as
// one-unit strings that cannot be changed or deleted; deleting "length"
// answers false; s[-1] is no element and not the length.
TEST_F(StrClassTest, ElementsAreFixedOneUnitStrings)
{
    JSObject *obj = nullptr;
    ASSERT_TRUE(js_ValueToObject(cx, UStr(u"h\u0100i"), &obj));
    Keep(OBJECT_TO_JSVAL(obj));
    EXPECT_EQ(JS_GetClass(obj), &js_StringClass);

    jsval v;
    ASSERT_TRUE(JS_GetElement(cx, obj, 1, &v));
    EXPECT_EQ(Text(v), u"\u0100");
    ASSERT_TRUE(JS_GetElement(cx, obj, 3, &v));
    EXPECT_EQ(v, JSVAL_VOID);
    ASSERT_TRUE(JS_GetElement(cx, obj, -1, &v));
    EXPECT_EQ(v, JSVAL_VOID);
    ASSERT_TRUE(JS_GetProperty(cx, obj, "length", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(3));

    uintn attrs = 0;
    JSBool found = JS_FALSE;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, obj, "1", &attrs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(attrs & 7u, (uintn)(JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT));

    v = INT_TO_JSVAL(9);
    ASSERT_TRUE(JS_SetElement(cx, obj, 1, &v));  // read-only: ignored by default
    ASSERT_TRUE(JS_GetElement(cx, obj, 1, &v));
    EXPECT_EQ(Text(v), u"\u0100");
    ASSERT_TRUE(JS_DeleteElement2(cx, obj, 1, &v));
    EXPECT_EQ(v, JSVAL_FALSE);
    ASSERT_TRUE(JS_DeleteProperty2(cx, obj, "length", &v));
    EXPECT_EQ(v, JSVAL_FALSE);

    // A value stored at -1 reads back as itself.
    v = INT_TO_JSVAL(5);
    ASSERT_TRUE(JS_SetElement(cx, obj, -1, &v));
    ASSERT_TRUE(JS_GetElement(cx, obj, -1, &v));
    EXPECT_EQ(v, INT_TO_JSVAL(5));

    JSObject *other = nullptr;
    ASSERT_TRUE(js_ValueToObject(cx, UStr(u"abcd"), &other));
    Keep(OBJECT_TO_JSVAL(other));
    JSIdArray *ida = JS_Enumerate(cx, other);
    ASSERT_NE(ida, nullptr);
    std::vector<jsid> ids(ida->vector, ida->vector + ida->length);
    JS_DestroyIdArray(cx, ida);
    EXPECT_EQ(ids, (std::vector<jsid>{INT_TO_JSVAL(0), INT_TO_JSVAL(1), INT_TO_JSVAL(2),
                                      INT_TO_JSVAL(3)}));
}

// String methods called on a primitive string run with their context's
// stand-in as this, which goes with the context: once the context is gone
// its global object is collected.
TEST_F(StrClassTest, ThePrimitiveCallsStandInGoesWithItsContext)
{
    JSContext *other = JS_NewContext(rt, 8192);
    ASSERT_NE(other, nullptr);
    JSObject *page = JS_NewObject(other, &js_test_recording_class, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    JS_SetGlobalObject(other, page);
    ASSERT_TRUE(JS_InitStandardClasses(other, page));
    const char *source = "var s = 'abc', r = '';"
                         "for (var i = 0; i < 3; i++) r += s.charAt(i) + s.indexOf('c');"
                         "r";
    jsval rval;
    ASSERT_TRUE(JS_EvaluateScript(other, page, source, (uint16)strlen(source), "page", 1, &rval));
    EXPECT_EQ(js_test_text(other, rval), "a2b2c2");
    /* A collection at every allocation forgets the memo the calls need. */
    if (!Stressed()) {
        EXPECT_NE(other->stringThis, nullptr);
    }
    int finalized = js_test_finalized;
    JS_DestroyContext(other);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, finalized + 1);
}
