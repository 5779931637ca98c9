// Strings: records, hashing and order, buffers, the byte cache, case
// mapping, white space and the Unicode attribute tables.
#include "jstest.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <cvtest/needs.h>

using StrTest = JSTest;

// Checks the engine's string code by calling its internal and public entry points directly and
// comparing the results with literal tables or a small model written in the test. UC turns a
// UTF-16 literal into an engine string, with the length cast to 16 bits, so it suits short texts.
// The concatenation tests add a fixture that locks what it builds, because they look at which
// strings share units and at what a collection frees. The last test runs the table generator and
// compares its output with the committed source.
static JSString *UC(JSContext *cx, std::u16string s)
{
    return JS_NewUCStringCopyN(cx, (const jschar *)s.data(), (uint16)s.size());
}

TEST_F(StrTest, CompareByUnsignedCodeUnitsThenLength)
{
    const struct {
        std::u16string a, b;
        int sign;
    } rows[] = {
        {u"a", u"\uFFFF", -1}, {u"\uFFFF", u"a", 1}, {u"ab", u"abc", -1},
        {u"", u"", 0},        {u"abc", u"abc", 0}, {u"b", u"abc", 1},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0c", 3), -1},
    };
    for (auto &r : rows) {
        int32 d = js_CompareStrings(UC(cx, r.a), UC(cx, r.b));
        // Reduces the difference to -1, 0 or 1, so the test fixes the sign of the result and
        // leaves its size open.
        EXPECT_EQ((d > 0) - (d < 0), r.sign);
    }
}

TEST_F(StrTest, HashEveryUnitBelowSixteenThenSample)
{
    EXPECT_EQ(js_HashString(UC(cx, u"")), 0u);
    EXPECT_EQ(js_HashString(UC(cx, u"\u1234")), 0x1234u);
    EXPECT_EQ(js_HashString(UC(cx, u"ab")), (0x61u << 4) ^ 0x62u);

    // The reference step turns the hash left by four bits and XORs in the unit: 0x61 becomes
    // 0x610, and XOR 0x62 gives 0x672 for "ab".
    auto step = [](uint32 h, jschar c) { return (h << 4) ^ (h >> 28) ^ c; };
    std::u16string fifteen = u"abcdefghijklmno", sixteen = u"abcdefghijklmnop";
    uint32 h = 0;
    for (char16_t c : fifteen)
        h = step(h, c);
    EXPECT_EQ(js_HashString(UC(cx, fifteen)), h);
    // At sixteen units the sample takes every second one, so the model reads indexes 0, 2, up to
    // 14: eight units out of sixteen.
    h = 0;
    for (size_t i = 0; i < 16; i += 2)
        h = step(h, sixteen[i]);
    EXPECT_EQ(js_HashString(UC(cx, sixteen)), h);
    // Changing an odd unit of a 16-unit string leaves its hash alone.
    std::u16string other = sixteen;
    other[3] = 'X';
    EXPECT_EQ(js_HashString(UC(cx, other)), h);
    // Index 4 is in the sample. Turning and XORing lose no bits, so a single changed unit that is
    // read must change the result.
    other[4] = 'X';
    EXPECT_NE(js_HashString(UC(cx, other)), h);
}

// A mapping gives back one unit, so 0x00DF, whose full upper case is two letters, stays as it is.
// Mappings need not go back: 0x0131 goes up to 'I', yet its own lower case is itself. 0x01C5 is a
// title-case letter and changes in both directions.
TEST_F(StrTest, CaseMappingRows)
{
    const struct {
        jschar c, upper, lower;
    } rows[] = {
        {'A', 'A', 'a'},          {'a', 'A', 'a'},          {0x00FF, 0x0178, 0x00FF},
        {0x0178, 0x0178, 0x00FF}, {0x00DF, 0x00DF, 0x00DF}, {0x00B5, 0x00B5, 0x00B5},
        {0x0130, 0x0130, 'i'},    {0x0131, 'I', 0x0131},    {0x017F, 'S', 0x017F},
        {0x01C5, 0x01C4, 0x01C6}, {0x0410, 0x0410, 0x0430}, {'1', '1', '1'},
    };
    for (auto r : rows) {
        EXPECT_EQ(js_ToUpper(r.c), r.upper) << std::hex << r.c;
        EXPECT_EQ(js_ToLower(r.c), r.lower) << std::hex << r.c;
    }
}

TEST_F(StrTest, AttributeRowsAndWhiteSpace)
{
    const struct {
        jschar c;
        uint32 type, idclass;
    } rows[] = {
        {'A', 1, 7}, {'a', 2, 7}, {'0', 9, 3}, {'_', 23, 5}, {'$', 26, 6},
        {0x00A0, 12, 0}, {0x00B5, 2, 7}, {0x00DF, 2, 7}, {0x4E00, 5, 7}, {0xD800, 19, 0},
        {0xE000, 18, 0}, {0x20AC, 26, 6}, {0x0378, 0, 0},
    };
    for (auto r : rows) {
        EXPECT_EQ(JS_CTYPE(r.c), r.type) << std::hex << r.c;
        EXPECT_EQ(JS_CIDCLASS(r.c), r.idclass) << std::hex << r.c;
    }
    // The two masked bits tell whether a letter has a mapping. 0x00B5 and 0x00DF below have the
    // same type as 'a' but neither bit, which agrees with CaseMappingRows, where they map to
    // themselves.
    EXPECT_EQ(JS_CCODE('A') & 0x00300000u, 0x00200000u);
    EXPECT_EQ(JS_CCASEOFFSET('A'), 32);
    // The offset is signed; it is added to reach lower case and subtracted to reach upper case.
    // For 0x00FF, 255 + 121 = 376, which is 0x0178; for 0x0130, 304 - 199 = 105, which is 'i'.
    EXPECT_EQ(JS_CCASEOFFSET(0x00FF), -121);
    EXPECT_EQ(JS_CCASEOFFSET(0x0130), -199);
    EXPECT_EQ(JS_CCASEOFFSET(0x0131), 232);
    EXPECT_EQ(JS_CCASEOFFSET(0x017F), 300);
    EXPECT_EQ(JS_CCODE(0x00B5) & 0x00300000u, 0u);
    EXPECT_EQ(JS_CCODE(0x00DF) & 0x00300000u, 0u);
    // Characters newer than Unicode 2.1 are unassigned here.
    EXPECT_EQ(JS_CCODE(0x0220), 0u);
    EXPECT_EQ(JS_CCODE(0x2D00), 0u);

    std::vector<unsigned> spaces;
    // The counter is wider than a jschar on purpose: a 16-bit one would wrap to 0 before reaching
    // 0x10000 and the loop would not end.
    for (unsigned c = 0; c < 0x10000; c++) {
        if (JS_ISSPACE(c))
            spaces.push_back(c);
    }
    // The full list is compared, so an extra space fails as well as a lost one. It holds 5 + 5 +
    // 12 + 3 = 25 units; 0x00A0 is not among them, although its row above gives it a type of its
    // own.
    std::vector<unsigned> expected;
    for (unsigned c = 0x09; c <= 0x0D; c++)
        expected.push_back(c);
    for (unsigned c = 0x1C; c <= 0x20; c++)
        expected.push_back(c);
    for (unsigned c = 0x2000; c <= 0x200B; c++)
        expected.push_back(c);
    expected.insert(expected.end(), {0x2028, 0x2029, 0x3000});
    EXPECT_EQ(spaces, expected);

    EXPECT_TRUE(JS_ISWORD('_'));
    EXPECT_TRUE(JS_ISWORD(0x00E9));
    EXPECT_FALSE(JS_ISWORD('-'));
    // Digits are not limited to ASCII: 0x0660 is the Arabic-Indic zero.
    EXPECT_TRUE(JS_ISDIGIT(0x0660));
}

TEST_F(StrTest, BuffersAndTheirTerminators)
{
    const jschar text[] = {' ', 0x3000, 'x', 'y', 0};
    EXPECT_EQ(js_strlen(text), 4u);
    EXPECT_EQ(js_strchr(text, 'y'), text + 3);
    // Unlike the C library's strchr, a search for zero does not find the terminator.
    EXPECT_EQ(js_strchr(text, 0), nullptr);
    EXPECT_EQ(js_SkipWhiteSpace(text), text + 2);
    const jschar blank[] = {0x00A0, 0};
    // 0x00A0 stops the skip at once, in step with JS_ISSPACE.
    EXPECT_EQ(js_SkipWhiteSpace(blank), blank);

    // A length of 0 must still give a record whose chars can be read, with a zero in the first
    // unit.
    JSString *empty = JS_NewUCStringCopyN(cx, text, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(JS_GetStringLength(empty), 0);
    EXPECT_EQ(JS_GetStringChars(empty)[0], 0);

    // Bytes widen as unsigned values, so 0xE9 becomes 0x00E9 and not 0xFFE9. The result has a
    // terminator after its three units and belongs to the caller, who frees it.
    jschar *wide = js_BytesToChars(cx, "\xE9t\xE9", 3);
    EXPECT_EQ(wide[0], 0x00E9);
    EXPECT_EQ(wide[3], 0);
    JS_free(cx, wide);
}

// Takes the count from the caller, so it can read units that have no zero after them, or include
// the zero itself when asked for one more.
static std::u16string Text(const jschar *chars, size_t n)
{
    return std::u16string((const char16_t *)chars, n);
}

class StrConcatTest : public StrTest {
protected:
    /* a + b, locked for the test's life: the next allocation may collect. */
    JSString *Cat(JSString *a, JSString *b)
    {
        JSString *str = js_ConcatStrings(cx, a, b);
        EXPECT_NE(str, nullptr);
        Keep(STRING_TO_JSVAL(str));
        return str;
    }
    JSString *S(const char *text) { return JSVAL_TO_STRING(Str(text)); }
    // Reads the record's fields directly, because JS_GetStringChars may write a terminator or give
    // the string new units, which would disturb the sharing under test.
    static std::u16string T(JSString *str) { return Text(str->chars, str->length); }
    // Asks about the record's slot without reading the record. The answer holds right after a
    // collection; a later allocation may fill the slot again.
    bool Collected(JSString *str)
    {
        uint8 *flagp = js_GetGCThingFlags(rt, str);
        return !flagp || *flagp == GCF_FINAL;
    }
};

// c has six units in a buffer with room; d writes units 6 and 7 behind them, and c still reads
// "abcdcd" because its length stays 6. When a is then added to c, those places are taken by d, so
// e must copy. f may go on in place since d still ends the buffer.
TEST_F(StrConcatTest, AppendsAfterTheEndOfItsLeftSideWhileEveryStringKeepsItsText)
{
    JSString *a = S("ab"), *tail = S("cd");
    JSString *b = Cat(a, tail);     // chars of its own, no room: a name, perhaps
    JSString *c = Cat(b, tail);     // grown: a buffer with room to spare
    JSString *d = Cat(c, tail);     // written after c's end
    JSString *e = Cat(c, a);        // c no longer ends the buffer: copied
    JSString *f = Cat(d, a);        // still within the room
    EXPECT_FALSE(b->flags & JSSTRING_BUFFERED);
    EXPECT_EQ(d->chars, c->chars);
    EXPECT_NE(e->chars, c->chars);
    EXPECT_EQ(f->chars, d->chars);
    EXPECT_EQ(T(a), u"ab");
    EXPECT_EQ(T(b), u"abcd");
    EXPECT_EQ(T(c), u"abcdcd");
    EXPECT_EQ(T(d), u"abcdcdcd");
    EXPECT_EQ(T(e), u"abcdcdab");
    EXPECT_EQ(T(f), u"abcdcdcdab");
    EXPECT_EQ(e->chars[8], 0);
    EXPECT_EQ(f->chars[10], 0);
    // An empty side makes no new string: the other operand itself comes back.
    EXPECT_EQ(js_ConcatStrings(cx, a, js_GetEmptyString(cx)), a);
    EXPECT_EQ(js_ConcatStrings(cx, js_GetEmptyString(cx), a), a);
}

TEST_F(StrConcatTest, AStringALongerOneExtendedGetsAZeroWithoutLosingWhatItHadHanded)
{
    JSString *tail = S("xy");
    JSString *c = Cat(Cat(S("ab"), tail), tail);        // "abxyxy", room to spare
    JSString *d = Cat(c, tail);                         // shares c's units
    const jschar *had = c->chars;
    // Unit 6 is the 'x' that d wrote, so c has no terminator here, and a zero in that place would
    // cut into d's text.
    EXPECT_NE(had[6], 0);
    jschar *z = JS_GetStringChars(c);
    EXPECT_NE(z, had);  // d still reads past c's end: c gets units of its own
    EXPECT_EQ(Text(z, 7), std::u16string(u"abxyxy\0", 7));
    // Once handed out, the terminated pointer stays the same on later calls.
    EXPECT_EQ(JS_GetStringChars(c), z);
    EXPECT_EQ(d->chars, had);
    EXPECT_EQ(T(d), u"abxyxyxy");

    // Gives up the lock that Cat took, so the collection may free d while c stays locked.
    JS_UnlockGCThing(cx, d);
    JS_GC(cx);
    ASSERT_TRUE(Collected(d));
    EXPECT_EQ(Text(had, 6), u"abxyxy");  // the old units live as long as c
    JSString *g = Cat(c, tail);
    EXPECT_EQ(T(g), u"abxyxyxy");
    EXPECT_EQ(T(c), u"abxyxy");
}

// The counterpart of the case above: with the longer string gone, nothing reads past c's end, so
// the zero can be written in place and no copy is needed.
TEST_F(StrConcatTest, AStringWhoseExtenderWasCollectedEndsInZeroWhereItIs)
{
    JSString *tail = S("xy");
    JSString *c = Cat(Cat(S("ab"), tail), tail);
    // Calls js_ConcatStrings directly because Cat would lock the result and keep it through the
    // collection.
    JSString *longer = js_ConcatStrings(cx, c, tail);  // held by nothing
    const jschar *had = c->chars;
    ASSERT_EQ(longer->chars, had);
    JS_GC(cx);
    ASSERT_TRUE(Collected(longer));
    EXPECT_EQ(JS_GetStringChars(c), had);
    EXPECT_EQ(had[6], 0);
    JSString *n = Cat(c, S("12"));  // the room past c is free again
    EXPECT_EQ(n->chars, had);
    EXPECT_EQ(T(n), u"abxyxy12");

    JS_UnlockGCThing(cx, n);
    JS_UnlockGCThing(cx, c);
    JS_GC(cx);  // the last views go and their buffer with them (the leak check sees)
    EXPECT_TRUE(Collected(c));
}

// Each unit is cut to its low byte: 0x0141 gives 0x41 and 0x017A gives 0x7A, so the bytes read
// "Aodz".
TEST_F(StrTest, BytesAreTheLowBytesAndCachedPerRecord)
{
    JSString *str = UC(cx, u"\u0141od\u017A");
    char *bytes = JS_GetStringBytes(str);
    EXPECT_EQ(std::string(bytes), "\x41od\x7A");
    EXPECT_EQ(JS_GetStringBytes(str), bytes);  // cached
    JSString *same = UC(cx, u"\u0141od\u017A");
    EXPECT_NE(JS_GetStringBytes(same), bytes);  // keyed by record, not text

    // JS_NewString takes over the buffer, so it must come from JS_malloc, and the test must not
    // free it. Six bytes are five letters and the terminator.
    char *owned = (char *)JS_malloc(cx, 6);
    memcpy(owned, "hello", 6);
    JSString *made = JS_NewString(cx, owned, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(JS_GetStringBytes(made), owned);  // the host's bytes became its 8-bit form
    JS_GC(cx);  // finalizing frees both forms
    uint8 *flagp = js_GetGCThingFlags(rt, made);
    EXPECT_TRUE(!flagp || *flagp == GCF_FINAL);  // free, or its arena went back
}

// A null source gives the runtime's shared empty string, whichever width the maker takes.
// Interning must find the same record from bytes and from 16-bit units, so the checks compare
// pointers and not text.
TEST_F(StrTest, MakersAndInterning)
{
    EXPECT_EQ(JS_NewStringCopyZ(cx, nullptr), JS_NewUCStringCopyZ(cx, nullptr));
    EXPECT_EQ(JS_NewStringCopyZ(cx, nullptr), rt->emptyString);
    EXPECT_EQ(JS_GetEmptyStringValue(cx), STRING_TO_JSVAL(rt->emptyString));
    JS_GC(cx);
    EXPECT_EQ(JS_NewStringCopyZ(cx, nullptr), rt->emptyString);  // locked, kept

    JSString *a = JS_InternString(cx, "interned");
    const jschar chars[] = {'i', 'n', 't', 'e', 'r', 'n', 'e', 'd', 0};
    EXPECT_EQ(JS_InternUCString(cx, chars), a);
    EXPECT_EQ(JS_InternUCStringN(cx, chars, 8), a);

    JSString *copy = JS_NewStringCopyN(cx, "abcdef", 3);
    EXPECT_EQ(std::string(JS_GetStringBytes(copy)), "abc");
    EXPECT_EQ(JS_CompareStrings(copy, JS_NewStringCopyZ(cx, "abc")), 0);
}

TEST_F(StrTest, ResultsLongerThanTheLimitAreRefused)
{
    // JSSTRING_MAX + 1 letters and a zero: the counted copies can ask for exactly the limit or one
    // more, and the zero-terminated copy measures one more.
    std::vector<jschar> big(JSSTRING_MAX + 2, 'x');
    big.back() = 0;
    EXPECT_NE(js_NewStringCopyN(cx, big.data(), JSSTRING_MAX, 0), nullptr);
    EXPECT_TRUE(js_test_errors.empty());
    EXPECT_EQ(js_NewStringCopyN(cx, big.data(), JSSTRING_MAX + 1, 0), nullptr);
    EXPECT_EQ(js_test_errors.back(), "out of memory");
    EXPECT_EQ(js_NewStringCopyZ(cx, big.data(), 0), nullptr);
    // The buffer has room for two units while the call claims 70000, so the length must be refused
    // before the units are read. 70000 - 65536 = 4464 is what a 16-bit length would keep. After
    // the refusal the buffer still belongs to the test.
    jschar *chars = (jschar *)JS_malloc(cx, 4);
    EXPECT_EQ(js_NewString(cx, chars, 70000, 0), nullptr);  // never wraps to 4464
    JS_free(cx, chars);
    std::string text(JSSTRING_MAX + 1, 'y');
    EXPECT_EQ(JS_NewStringCopyZ(cx, text.c_str()), nullptr);
}

TEST_F(StrTest, ValuesToStrings)
{
    const std::pair<jsval, const char *> rows[] = {
        {JSVAL_NULL, "null"},       {JSVAL_VOID, "undefined"}, {JSVAL_TRUE, "true"},
        {JSVAL_FALSE, "false"},     {INT_TO_JSVAL(-12), "-12"}, {Str("same"), "same"},
    };
    for (auto [v, text] : rows)
        EXPECT_EQ(js_test_text(cx, v), text);
    // Compares pointers: undefined gives the runtime's own atom, not a fresh string with the same
    // text.
    EXPECT_EQ(js_ValueToString(cx, JSVAL_VOID),
              ATOM_TO_STRING(rt->atomState.typeAtoms[JSTYPE_VOID]));
    JSString *src = js_ValueToSource(cx, Str("q"));
    EXPECT_EQ(std::string(JS_GetStringBytes(src)), "\"q\"");
}

/* The committed tables are what the generator makes from the installed
 * character database. */
TEST(UnicodeTables, RegenerateMatchesCommittedFile)
{
    const char *ucd = "/usr/share/unicode";
    std::string data = std::string(ucd) + "/UnicodeData.txt";
    std::string age = std::string(ucd) + "/DerivedAge.txt";
    CVTEST_NEEDS(std::ifstream(data) && std::ifstream(age) &&
                     system("python3 --version >/dev/null 2>&1") == 0,
                 "the Unicode character database (unicode-data) or python3");
    std::string src = CV_SOURCE_DIR;
    std::string out =
        ::testing::TempDir() + "jsunitab_" + std::to_string(getpid()) + ".cpp";  // runs in parallel
    std::string cmd = "python3 " + src + "/js/gen/jsunigen.py " + ucd + " " + out;
    ASSERT_EQ(system(cmd.c_str()), 0);
    // An unreadable file gives an empty string, not an error, which is why the committed text is
    // checked for being empty before the comparison.
    auto slurp = [](const std::string &path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string committed = slurp(src + "/js/jsunitab.cpp");
    ASSERT_FALSE(committed.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole tables; the message
    // names the script to run instead.
    EXPECT_TRUE(committed == slurp(out)) << "run js/gen/jsunigen.py";
    remove(out.c_str());
}
