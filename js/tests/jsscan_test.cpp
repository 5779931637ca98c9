/*
 * jsscan_test.cpp: the token stream: lines and columns, operators,
 * numbers, strings, comments, keywords by version, sharp variables,
 * regular-expression literals and compile-error reports.
 */
#include "jstest.h"

#include <string.h>

#include "jsopcode.h"
#include "classes/jsregexpclass.h"  // layers: the RegExp objects of literals
#include "jsscan.h"

namespace {

// A copy of one token, taken because the stream's own token is overwritten by the next
// js_GetToken. The atom is a bare pointer and stays valid only while the fixture keeps atoms from
// being collected.
struct Tok {
    JSTokenType type;
    std::string text;   /* name or string text, number, or "" */
    // Stays 0 for numbers and sharp variables, which carry a double instead of an opcode.
    uint16 op;
    uint16 line;
    uint16 column;
    JSAtom *atom;
};

// Holds one open stream at a time. Scan leaves its stream open on return, so a test can go on to
// read ts for flags, positions or further tokens; the next Scan or TearDown closes it.
class ScanTest : public JSTest {
protected:
    /* As in a compile, the atoms of the tokens live while the test reads
     * them. */
    void SetUp() override
    {
        JSTest::SetUp();
        // Raised by one here and lowered by one in TearDown; the two must stay paired.
        rt->gcKeepAtoms++;
    }
    void TearDown() override
    {
        // The stream goes first, because closing it needs the context that the base fixture still
        // holds here.
        Close();
        rt->gcKeepAtoms--;
        JSTest::TearDown();
    }

    /* Ends the stream of the last scan (its token buffer is heap memory). */
    void Close()
    {
        // TearDown and the first Scan of a test may come here with no stream open.
        if (ts)
            js_CloseTokenStream(cx, ts);
        // Clearing the pointer lets Close run again without closing the same stream twice.
        ts = NULL;
    }

    /* Scans text (ASCII or \u escapes kept as written) to the end or the
     * first error. */
    std::vector<Tok> Scan(const std::u16string &text, uint16 flags = 0)
    {
        // The previous stream was given a pointer into source, so it is closed before source is
        // replaced.
        Close();
        // The text is copied into the member because callers pass temporaries, while the stream is
        // still read after Scan returns.
        source = text;
        // The name and first line are fixed here, and the error-report test expects this name
        // back. Tests that need another first line, or principals, open their stream themselves.
        ts = js_NewTokenStream(cx, (const jschar *)source.data(), source.size(), "scan.js", 1,
                               NULL);
        EXPECT_NE(ts, nullptr);
        // The flags are added before the first token is read, so TSF_REGEXP already applies to a
        // slash that opens the text.
        ts->flags |= flags;
        std::vector<Tok> toks;
        for (;;) {
            JSTokenType tt = js_GetToken(cx, ts);
            Tok t{tt, "", ts->token.u.s.op, ts->token.pos.begin.lineno,
                  ts->token.pos.begin.index, ts->token.u.s.atom};
            // These four kinds are the ones whose atom is turned into text; operators and
            // punctuation keep an empty text.
            if (tt == TokName || tt == TokString || tt == TokReserved || tt == TokPrimary)
                t.text = js_test_text(cx, ATOM_KEY(ts->token.u.s.atom));
            // These kinds carry their value in dval, so the op and atom copied above mean nothing
            // for them. Resetting both lets Kinds print a plain "30" for a number.
            if (tt == TokNumber || tt == TokDefsharp || tt == TokUsesharp) {
                t.text = Number(ts->token.u.dval);
                t.op = 0;
                t.atom = NULL;
            }
            // Neither the end nor an error is added to the result, so "1 token" means one good
            // token. A caller learns of an error from js_test_errors or the stream's flags.
            if (tt == TokEof || tt == TokError)
                break;
            toks.push_back(t);
        }
        return toks;
    }

    // Widens each char to one 16-bit unit without decoding, and strlen stops at the first NUL.
    // Text with other characters or an embedded NUL must use the u16string form.
    std::vector<Tok> Scan(const char *text, uint16 flags = 0)
    {
        return Scan(std::u16string(text, text + strlen(text)), flags);
    }

    // Seventeen significant digits tell any two doubles apart, and %g drops trailing zeros, so 300
    // prints as "300" and 9.5 as "9.5".
    static std::string Number(jsdouble d)
    {
        char buf[64];
        snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    }

    // Writes each token as its kind, then a slash and the opcode when that is not 0, then a space,
    // also after the last. The expected strings spell out enum values, so renumbering the token
    // kinds or opcodes means changing them.
    static std::string Kinds(const std::vector<Tok> &toks)
    {
        std::string s;
        for (const Tok &t : toks)
            s += std::to_string(t.type) + (t.op ? "/" + std::to_string(t.op) : "") + " ";
        return s;
    }

    // The characters the open stream reads; it must not change while that stream is still in use.
    std::u16string source;
    JSTokenStream *ts = nullptr;
};

// A compound assignment carries the opcode of its binary operator, as in JSOP_URSH for >>>=, while
// a plain = carries JSOP_NOP. Plus and minus carry their unary opcodes. In the last check a+++b
// splits as a, ++, +, b, which prints as 29/59 26 21/82 29/59.
TEST_F(ScanTest, OperatorsTakeTheirKindsAndOpcodes)
{
    struct Case {
        const char *text;
        JSTokenType type;
        int op;
    } cases[] = {
        {";", TokSemi, 0},           {"[", TokLb, 0},
        {"]", TokRb, 0},             {"{", TokLc, 0},
        {"}", TokRc, 0},             {"(", TokLp, 0},
        {")", TokRp, 0},             {",", TokComma, 0},
        {"?", TokHook, 0},           {":", TokColon, 0},
        {".", TokDot, 0},            {"=", TokAssign, JSOP_NOP},
        {"||", TokOr, 0},            {"&&", TokAnd, 0},
        {"|", TokBitor, 0},          {"^", TokBitxor, 0},
        {"&", TokBitand, 0},         {"|=", TokAssign, JSOP_BITOR},
        {"^=", TokAssign, JSOP_BITXOR}, {"&=", TokAssign, JSOP_BITAND},
        {"==", TokEqop, JSOP_EQ},    {"!=", TokEqop, JSOP_NE},
        {"===", TokEqop, JSOP_NEW_EQ}, {"!==", TokEqop, JSOP_NEW_NE},
        {"<", TokRelop, JSOP_LT},    {"<=", TokRelop, JSOP_LE},
        {">", TokRelop, JSOP_GT},    {">=", TokRelop, JSOP_GE},
        {"<<", TokShop, JSOP_LSH},   {">>", TokShop, JSOP_RSH},
        {">>>", TokShop, JSOP_URSH}, {"<<=", TokAssign, JSOP_LSH},
        {">>=", TokAssign, JSOP_RSH}, {">>>=", TokAssign, JSOP_URSH},
        {"+", TokPlus, JSOP_POS},    {"-", TokMinus, JSOP_NEG},
        {"+=", TokAssign, JSOP_ADD}, {"-=", TokAssign, JSOP_SUB},
        {"++", TokInc, 0},           {"--", TokDec, 0},
        {"*", TokStar, JSOP_MUL},    {"*=", TokAssign, JSOP_MUL},
        {"/", TokDivop, JSOP_DIV},   {"/=", TokAssign, JSOP_DIV},
        {"%", TokDivop, JSOP_MOD},   {"%=", TokAssign, JSOP_MOD},
        {"!", TokUnaryop, JSOP_NOT}, {"~", TokUnaryop, JSOP_BITNOT},
        {"typeof", TokUnaryop, JSOP_TYPEOF}, {"void", TokUnaryop, JSOP_VOID},
        {"true", TokPrimary, JSOP_TRUE}, {"this", TokPrimary, JSOP_THIS},
        {"in", TokIn, JSOP_IN},      {"new", TokNew, JSOP_NEW},
        {"abc", TokName, JSOP_NAME}, {"'s'", TokString, JSOP_STRING},
    };
    for (const Case &c : cases) {
        std::vector<Tok> toks = Scan(c.text);
        // Exactly one token shows that the operator was not cut into shorter ones; on failure
        // Kinds shows how it was split.
        ASSERT_EQ(toks.size(), 1u) << c.text << ": " << Kinds(toks);
        EXPECT_EQ(toks[0].type, c.type) << c.text;
        EXPECT_EQ(toks[0].op, c.op) << c.text;
    }
    /* The longest operator is taken first, and each ends where the next
     * begins. */
    EXPECT_EQ(Kinds(Scan("a+++b>>>=c")), "29/59 26 21/82 29/59 10/26 29/59 ");
}

TEST_F(ScanTest, EqualityOpcodesFollowTheVersion)
{
    // The version is set on the context before scanning, and stays in force for later scans until
    // it is set again. Under 1.2 the two-character forms give the same opcodes as === and !==.
    JS_SetVersion(cx, JSVERSION_1_2);
    EXPECT_EQ(Scan("==")[0].op, JSOP_NEW_EQ);
    EXPECT_EQ(Scan("!=")[0].op, JSOP_NEW_NE);
    JS_SetVersion(cx, JSVERSION_1_1);
    EXPECT_EQ(Scan("==")[0].op, JSOP_EQ);
    // The three-character form does not depend on the version: it gives JSOP_NEW_EQ under 1.1 too.
    EXPECT_EQ(Scan("===")[0].op, JSOP_NEW_EQ);
}

TEST_F(ScanTest, LinesFoldCarriageReturns)
{
    for (const char *text : {"a\r\nb", "a\rb", "a\nb"}) {
        std::vector<Tok> toks = Scan(text);
        ASSERT_EQ(toks.size(), 2u) << text;
        EXPECT_EQ(toks[0].line, 1) << text;
        EXPECT_EQ(toks[1].line, 2) << text;
        // The column starts again at 0 after each kind of line end; for CR LF a leftover LF would
        // show up as a wrong line or column.
        EXPECT_EQ(toks[1].column, 0) << text;
    }
    /* Lines start counting at the caller's first line. */
    source = u"\n\nx";
    Close();
    ts = js_NewTokenStream(cx, (const jschar *)source.data(), source.size(), NULL, 40, NULL);
    ASSERT_EQ(js_GetToken(cx, ts), TokName);
    EXPECT_EQ(ts->token.pos.begin.lineno, 42);
}

TEST_F(ScanTest, LongLinesAreReadInPartsWithTheirPhysicalColumns)
{
    // The 290 spaces make the line too long to be read in one part. The column must count from the
    // start of the line, not of the part that holds the name.
    std::string text(290, ' ');
    text += "name\nnext";
    std::vector<Tok> toks = Scan(text.c_str());
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0].text, "name");
    EXPECT_EQ(toks[0].column, 290);
    EXPECT_EQ(toks[0].line, 1);
    EXPECT_EQ(toks[1].line, 2);
    EXPECT_EQ(toks[1].column, 0);
}

TEST_F(ScanTest, AnEndOfLineCutAfterTheCarriageReturnCountsOnce)
{
    /* The 255th character is the CR of a CR LF pair. */
    for (size_t pad : {253u, 254u, 255u}) {
        std::string text(pad, ' ');
        text += "\r\nb\nc";
        std::vector<Tok> toks = Scan(text.c_str());
        ASSERT_EQ(toks.size(), 2u) << pad;
        EXPECT_EQ(toks[0].line, 2) << pad;
        EXPECT_EQ(toks[1].line, 3) << pad;
    }
}

// A leading 0 means octal, so 017 is 15, but 08 and 09.5 are read as decimal because an 8 or 9
// follows the 0 directly. 0x without digits gives 0, and 4294967296 is 2 to the 32nd, one more
// than 32 unsigned bits hold.
TEST_F(ScanTest, NumbersInEveryRadix)
{
    struct Case {
        const char *text;
        const char *value;
    } cases[] = {
        {"0x1F", "31"},   {"0X1f", "31"}, {"017", "15"},    {"08", "8"},
        {"09.5", "9.5"},  {".5", "0.5"},  {"3.e2", "300"},  {"1e+2", "100"},
        {"25E-1", "2.5"}, {"0", "0"},     {"1.5", "1.5"},   {"0x", "0"},
        {"4294967296", "4294967296"},
    };
    for (const Case &c : cases) {
        std::vector<Tok> toks = Scan(c.text);
        ASSERT_EQ(toks.size(), 1u) << c.text << ": " << Kinds(toks);
        EXPECT_EQ(toks[0].type, TokNumber) << c.text;
        EXPECT_EQ(toks[0].text, c.value) << c.text;
    }
    /* An octal number ends at 8; a decimal one at a letter. */
    EXPECT_EQ(Kinds(Scan("0128")), "30 30 ");
    // 012 in octal is 10; the 8 that cannot belong to it becomes a second number token, with no
    // error.
    EXPECT_EQ(Scan("0128")[0].text, "10");
    EXPECT_EQ(Kinds(Scan("12ab")), "30 29/59 ");
}

TEST_F(ScanTest, AMissingExponentIsAnError)
{
    // The tokens are ignored here, since the message collected in js_test_errors is what counts.
    Scan("1e");
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"missing exponent"});
    // Messages pile up across scans, so the list is emptied before the next comparison.
    js_test_errors.clear();
    Scan("x = 2e+;");
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"missing exponent"});
    /* Once in error the stream answers only TokError. */
    EXPECT_EQ(js_GetToken(cx, ts), TokError);
    // Scan left the stream open after the error, so its flag can still be read here.
    EXPECT_TRUE(ts->flags & TSF_ERROR);
}

TEST_F(ScanTest, StringEscapes)
{
    using namespace std::literals;
    // The s suffix keeps the full length of each literal, which matters for the cases that hold a
    // NUL character.
    struct Case {
        std::u16string text;
        std::u16string value;
    } cases[] = {
        {u"'\\x4'"s, u"x4"s},       {u"'\\x41'"s, u"A"s},       {u"'\\101'"s, u"A"s},
        {u"'\\400'"s, u" 0"s},      {u"'\\0'"s, u"\0"s},        {u"'\\08'"s, u"\0" u"8"s},
        {u"'\\u0041B'"s, u"AB"s},   {u"'\\u00'"s, u"u00"s},     {u"'\\b\\f\\n\\r\\t\\v'"s, u"\b\f\n\r\t\v"s},
        {u"'\\q\\'\\\\'"s, u"q'\\"s}, {u"\"it's\""s, u"it's"s}, {u"'a\\\nb'"s, u"a\nb"s},
        {u"'\u00e9\u4e2d'"s, u"\u00e9\u4e2d"s},
    };
    for (const Case &c : cases) {
        std::vector<Tok> toks = Scan(c.text);
        ASSERT_EQ(toks.size(), 1u) << Kinds(toks);
        EXPECT_EQ(toks[0].type, TokString);
        JSString *str = ATOM_TO_STRING(toks[0].atom);
        // Compared by pointer and length, so characters after a NUL count too.
        EXPECT_EQ(std::u16string((const char16_t *)str->chars, str->length), c.value);
    }
    /* A backslash before a newline keeps the newline, and the string's
     * next token counts the line. */
    std::vector<Tok> toks = Scan("'a\\\nb' c");
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[1].line, 2);
}

TEST_F(ScanTest, UnterminatedLiteralsAndComments)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"'abc", "unterminated string literal"},
        {"'abc\ndef'", "unterminated string literal"},
        {"/* abc", "unterminated comment"},
        {"x = /ab\nc/", "unterminated regular expression literal"},
        {"@", "illegal character"},
        {"a \x7f b", "illegal character"},
    };
    for (const Case &c : cases) {
        js_test_errors.clear();
        // TSF_REGEXP is needed for the case whose slash should start a literal instead of a
        // division. Scanning stops at the first error, so each case yields exactly one message.
        Scan(c.text, TSF_REGEXP);
        EXPECT_EQ(js_test_errors, std::vector<std::string>{c.message}) << c.text;
    }
    js_test_errors.clear();
    // The same character is accepted inside a string literal, as StringEscapes shows, but not on
    // its own.
    Scan(u"a \u00e9");
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"illegal character"});
}

TEST_F(ScanTest, Comments)
{
    EXPECT_EQ(Kinds(Scan("a // b c\nd")), "29/59 29/59 ");
    EXPECT_EQ(Kinds(Scan("a /* b\n c */ d")), "29/59 29/59 ");
    EXPECT_EQ(Scan("a /* b\n c */ d")[1].line, 2);
    /* Slash, star, slash inside a comment ends it. */
    EXPECT_EQ(Kinds(Scan("/* a /*/ b")), "29/59 ");
    EXPECT_TRUE(js_test_errors.empty());
    /* x = 1 then a comment opener of the old browsers. */
    EXPECT_EQ(Kinds(Scan("x = 1 <!-- hidden\ny")), "29/59 10 30 29/59 ");
    /* Only part of the opener is an operator. */
    EXPECT_EQ(Kinds(Scan("a <!- b")), "29/59 19/20 25/32 22/34 29/59 ");
}

TEST_F(ScanTest, ANestedCommentIsOnlyAWarning)
{
    // Comments do not nest: the first star-slash ends the whole comment, so c is scanned as an
    // ordinary name.
    std::vector<Tok> toks = Scan("/* a /* b */ c");
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"nested comment"});
    ASSERT_EQ(toks.size(), 1u);
    EXPECT_EQ(toks[0].text, "c");
    // The warning arrives in the same list as errors, so the stream's flag is what tells the two
    // apart.
    EXPECT_FALSE(ts->flags & TSF_ERROR);
}

// In these rows export is a plain name before 1.2, while enum and debugger are names under 1.2 and
// reserved from 1.3. JSVERSION_DEFAULT treats export and enum as the newer versions do.
TEST_F(ScanTest, KeywordsFollowTheCompilingContextsVersion)
{
    struct Case {
        JSVersion version;
        const char *word;
        JSTokenType type;
    } cases[] = {
        {JSVERSION_1_0, "export", TokName},     {JSVERSION_1_1, "export", TokName},
        {JSVERSION_1_2, "export", TokExport},   {JSVERSION_DEFAULT, "export", TokExport},
        {JSVERSION_1_2, "enum", TokName},       {JSVERSION_1_3, "enum", TokReserved},
        {JSVERSION_DEFAULT, "enum", TokReserved}, {JSVERSION_1_2, "debugger", TokName},
        {JSVERSION_1_3, "debugger", TokReserved}, {JSVERSION_1_0, "try", TokReserved},
        {JSVERSION_1_0, "super", TokPrimary},   {JSVERSION_1_0, "import", TokImport},
    };
    for (const Case &c : cases) {
        JS_SetVersion(cx, c.version);
        std::vector<Tok> toks = Scan(c.word);
        ASSERT_EQ(toks.size(), 1u);
        EXPECT_EQ(toks[0].type, c.type) << c.word << " under " << c.version;
    }
}

// Both contexts belong to one runtime, and the other's version is set last each time. If keywords
// followed the last version set anywhere, both checks would fail.
TEST_F(ScanTest, AnotherContextsVersionDoesNotChangeThisOnesKeywords)
{
    JSContext *other = JS_NewContext(rt, 8192);
    ASSERT_NE(other, nullptr);
    JS_SetVersion(cx, JSVERSION_1_2);
    JS_SetVersion(other, JSVERSION_1_0);
    EXPECT_EQ(Scan("export")[0].type, TokExport);
    JS_SetVersion(cx, JSVERSION_1_0);
    JS_SetVersion(other, JSVERSION_1_2);
    EXPECT_EQ(Scan("export")[0].type, TokName);
    JS_DestroyContext(other);
}

TEST_F(ScanTest, TheKeywordTableIsMappedInOrder)
{
    // Static so that the lambda below can reach it without a capture; it is cleared first because
    // it outlives a single run of the test.
    static std::vector<std::string> names;
    names.clear();
    js_MapKeywords([](const char *name) { names.push_back(name); });
    ASSERT_EQ(names.size(), 59u);
    EXPECT_EQ(names[0], "break");
    EXPECT_EQ(names[24], "try");
    EXPECT_EQ(names[52], "super");
    EXPECT_EQ(names[58], "enum");
}

// #n= defines and #n# uses a sharp variable. The number limit lies between 65535, accepted here,
// and 65536, rejected below; a number followed by neither = nor # is an illegal character.
TEST_F(ScanTest, SharpVariables)
{
    std::vector<Tok> toks = Scan("#1= #65535#");
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0].type, TokDefsharp);
    EXPECT_EQ(toks[0].text, "1");
    EXPECT_EQ(toks[1].type, TokUsesharp);
    EXPECT_EQ(toks[1].text, "65535");
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"#65536#", "overlarge sharp variable number"},
        {"#a", "illegal character"},
        {"#1x", "illegal character"},
        {"#", "illegal character"},
    };
    for (const Case &c : cases) {
        js_test_errors.clear();
        Scan(c.text);
        EXPECT_EQ(js_test_errors, std::vector<std::string>{c.message}) << c.text;
    }
}

// Whether a slash divides or starts a literal is decided by TSF_REGEXP, not by the text. Without
// it /ab/gi is division, ab, division, gi.
TEST_F(ScanTest, RegularExpressionLiterals)
{
    /* Without the flag a slash divides. */
    EXPECT_EQ(Kinds(Scan("/ab/gi")), "24/30 29/59 24/30 29/59 ");

    struct Case {
        const char *text;
        const char *source;
        bool global, ignoreCase;
    } cases[] = {
        {"/a\\/b/gi", "a\\/b", true, true},
        {"/ab/", "ab", false, false},
        {"/a[b]/i", "a[b]", false, true},
    };
    ASSERT_NE(js_InitRegExpClass(cx, global), nullptr);  // the flags' getters
    for (const Case &c : cases) {
        js_test_errors.clear();
        std::vector<Tok> toks = Scan(c.text, TSF_REGEXP);
        ASSERT_EQ(toks.size(), 1u) << c.text;
        EXPECT_EQ(toks[0].type, TokObject) << c.text;
        EXPECT_EQ(toks[0].op, JSOP_OBJECT) << c.text;
        // The literal's object is created during scanning and travels in the token's atom, in the
        // place where a name has its string.
        JSObject *obj = ATOM_TO_OBJECT(toks[0].atom);
        EXPECT_EQ(JS_GetClass(obj), &js_RegExpClass) << c.text;
        jsval v;
        ASSERT_TRUE(JS_GetProperty(cx, obj, "source", &v));
        // The source keeps its backslash: an escaped slash does not end the literal and is not
        // unescaped.
        EXPECT_EQ(js_test_text(cx, v), c.source) << c.text;
        ASSERT_TRUE(JS_GetProperty(cx, obj, "global", &v));
        EXPECT_EQ(v, BOOLEAN_TO_JSVAL(c.global)) << c.text;
        ASSERT_TRUE(JS_GetProperty(cx, obj, "ignoreCase", &v));
        EXPECT_EQ(v, BOOLEAN_TO_JSVAL(c.ignoreCase)) << c.text;
        EXPECT_TRUE(js_test_errors.empty()) << c.text;
    }

    js_test_errors.clear();
    // The g is a valid flag, so it is the x after it that is refused.
    Scan("/ab/gx", TSF_REGEXP);
    EXPECT_EQ(js_test_errors,
              std::vector<std::string>{"invalid flag after regular expression"});
}

TEST_F(ScanTest, PushbackAndPeeking)
{
    source = u"a\nb c";
    Close();
    ts = js_NewTokenStream(cx, (const jschar *)source.data(), source.size(), NULL, 1, NULL);
    ASSERT_EQ(js_GetToken(cx, ts), TokName);
    // The next token is on another line, so the peek answers TokEol instead of b.
    EXPECT_EQ(js_PeekTokenSameLine(cx, ts), TokEol);
    // Newlines must not stay significant after the peek, or the next js_GetToken would return an
    // end of line instead of b.
    EXPECT_FALSE(ts->flags & TSF_NEWLINES);
    ASSERT_EQ(js_GetToken(cx, ts), TokName);
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(ts->token.u.s.atom)), "b");
    EXPECT_EQ(js_PeekTokenSameLine(cx, ts), TokName);
    EXPECT_EQ(js_PeekToken(cx, ts), TokName);
    // A failed match consumes nothing, so the match on the next line still finds c.
    EXPECT_FALSE(js_MatchToken(cx, ts, TokSemi));
    EXPECT_TRUE(js_MatchToken(cx, ts, TokName));
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(ts->token.u.s.atom)), "c");
    EXPECT_EQ(js_GetToken(cx, ts), TokEof);
    /* With newlines significant the end of a line is a token. */
    source = u"a\nb";
    Close();
    ts = js_NewTokenStream(cx, (const jschar *)source.data(), source.size(), NULL, 1, NULL);
    // Set by hand here, the flag stays on, so the newline between a and b comes out as a token of
    // its own.
    ts->flags |= TSF_NEWLINES;
    EXPECT_EQ(js_GetToken(cx, ts), TokName);
    EXPECT_EQ(js_GetToken(cx, ts), TokEol);
    EXPECT_EQ(js_GetToken(cx, ts), TokName);
}

TEST_F(ScanTest, TokenPositions)
{
    // Columns count from 0 and include the indentation: the string starts at 8 and is 5 characters
    // long with its quotes, so the semicolon is at 13.
    std::vector<Tok> toks = Scan("  foo = 'bar';\n  x");
    ASSERT_EQ(toks.size(), 5u);
    EXPECT_EQ(toks[0].column, 2);
    EXPECT_EQ(toks[1].column, 6);
    EXPECT_EQ(toks[2].column, 8);
    EXPECT_EQ(toks[3].column, 13);
    EXPECT_EQ(toks[4].column, 2);
    EXPECT_EQ(toks[4].line, 2);
    EXPECT_EQ(ts->token.pos.end.index, 0u + 3) << "x ends just past itself";
}

/* The report of the last compile error, copied during the call. */
static JSErrorReport last_report;
static std::string last_linebuf, last_token;

// Stands in for the fixture's reporter but still adds to js_test_errors, so the usual message
// checks keep working. The line and token texts are copied into strings, with a null pointer
// stored as an empty string because std::string cannot be built from null.
static void CopyingReporter(JSContext *, const char *message, JSErrorReport *report)
{
    js_test_errors.push_back(message);
    last_report = *report;
    last_linebuf = report->linebuf ? report->linebuf : "";
    last_token = report->tokenptr ? report->tokenptr : "";
}

TEST_F(ScanTest, CompileErrorsCarryTheFileLineAndSourceLine)
{
    // Installed before the scan, since the report is made while the bad token is being read.
    JS_SetErrorReporter(cx, CopyingReporter);
    Scan("x = 1;\n  y = @ 2;\nz");
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"illegal character"});
    EXPECT_STREQ(last_report.filename, "scan.js");
    EXPECT_EQ(last_report.lineno, 2u);
    EXPECT_EQ(last_linebuf, "  y = @ 2;");
    // The token pointer leads into the rest of the line, so the copy runs from the bad character
    // to the line's end.
    EXPECT_EQ(last_token, "@ 2;");
    EXPECT_NE(last_report.uclinebuf, nullptr);
    EXPECT_EQ(last_report.uctokenptr[0], '@');
}

TEST_F(ScanTest, ClosingTheStreamDropsThePrincipals)
{
    // Static so that the destroy callback can count without a capture, and reset below because it
    // keeps its value between runs.
    static int destroyed;
    destroyed = 0;
    JSPrincipals principals = {};
    // The test's own hold. Opening the stream adds a second, and closing it takes that one back,
    // so the count goes 1, 2, 1 and destroy is not called.
    principals.refcount = 1;
    principals.destroy = [](JSContext *, JSPrincipals *) { destroyed++; };
    source = u"a";
    Close();
    ts = js_NewTokenStream(cx, (const jschar *)source.data(), 1, NULL, 1, &principals);
    EXPECT_EQ(principals.refcount, 2);
    EXPECT_TRUE(js_CloseTokenStream(cx, ts));
    EXPECT_EQ(principals.refcount, 1);
    EXPECT_EQ(destroyed, 0);
    /* The last hold runs the principals' destroy function. */
    principals.refcount = 0;
    Close();
    ts = js_NewTokenStream(cx, (const jschar *)source.data(), 1, NULL, 1, &principals);
    EXPECT_TRUE(js_CloseTokenStream(cx, ts));
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
