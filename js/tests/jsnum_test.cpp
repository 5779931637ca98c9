// Numbers: text in both directions and the integer conversions.
#include "jsprimtest.h"

#include <math.h>

#include "jsinterp.h"

// Checks numbers as they turn into text, are read back from it, and are cut down to 32-bit and
// 16-bit integers. The tests are tables of inputs with expected results, run through the fixture's
// context. Two conversion families are told apart: the ECMA one wraps modulo 2^32 and accepts NaN
// and infinities, while the range-checked one rounds and refuses what does not fit. Some results
// depend on the language version, so two tests set it before converting.
TEST_F(NumTest, NumberToText)
{
    /* The text of versions 0 and 130, and of the older versions where it
     * differs (no zero before a leading point). */
    const struct {
        jsdouble d;
        const char *text;
        // Null means the older versions print the same text as `text`.
        const char *older;
    } rows[] = {
        {0.5, "0.5", ".5"},
        {-0.0, "0", nullptr},
        {1e21, "1e+21", nullptr},
        {1.2345678901234568e20, "123456789012345680000", nullptr},
        {0.000001, "0.000001", nullptr},
        {-0.000001, "-0.000001", nullptr},
        {1e-7, "1e-7", nullptr},
        {2147483648.0, "2147483648", nullptr},
        {-2147483648.0, "-2147483648", nullptr},
        {-1.5, "-1.5", nullptr},
        {123, "123", nullptr},
        {NAN, "NaN", nullptr},
        {-INFINITY, "-Infinity", nullptr},
        {INFINITY, "Infinity", nullptr},
        {0.1, "0.1", ".1"},
        {-0.5, "-0.5", "-.5"},
        {-0.123456789012345678, "-0.12345678901234568", "-.12345678901234568"},
        {1.5e-7, "1.5e-7", nullptr},
    };
    for (JSVersion version : {JSVERSION_DEFAULT, JSVERSION_1_3, JSVERSION_1_0, JSVERSION_1_2}) {
        JS_SetVersion(cx, version);
        for (const auto &r : rows) {
            JSString *str = js_NumberToString(cx, r.d);
            ASSERT_NE(str, nullptr);
            // For 0.5 this picks ".5" under 1.2 and "0.5" under 1.3; for 1e21, whose `older` is
            // null, "1e+21" is expected throughout.
            const char *text = JSVERSION_IS_1_X(version) && r.older ? r.older : r.text;
            EXPECT_EQ(std::string(JS_GetStringBytes(str)), text) << r.d << " version " << version;
        }
    }
}

TEST_F(NumTest, StringsToNumbers)
{
    // A leading zero does not mean octal ("010" is 10), a sign may precede hex digits, and blank
    // text is 0 while trailing letters give NaN. "1e999" overflows to Infinity and does not fail.
    const std::pair<const char *, jsdouble> rows[] = {
        {"0x1A", 26},      {"010", 10},           {"-0x10", -16},      {"0x", NAN},
        {" 12 ", 12},      {"12px", NAN},         {"", 0},             {"   ", 0},
        {"+Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"infinity", NAN},
        {"1e3", 1000},     {".5", 0.5},           {"-0", -0.0},        {"5.", 5},
        {"1e999", INFINITY}, {"0X1f", 31},        {"08", 8},           {"abc", NAN},
    };
    for (auto [text, d] : rows)
        ExpectSame(ToDouble(Str(text)), d, text);
    // An ideographic space before the digit and a line separator after it must both be skipped as
    // white space. They do not fit in a char, hence the jschar array with its own terminator.
    const jschar ideographic[] = {0x3000, '7', 0x2028, 0};
    ExpectSame(ToDouble(STRING_TO_JSVAL(JS_NewUCStringCopyZ(cx, ideographic))), 7, "U+3000 7");

    const std::pair<jsval, jsdouble> values[] = {
        {JSVAL_NULL, 0}, {JSVAL_VOID, NAN}, {JSVAL_TRUE, 1}, {JSVAL_FALSE, 0},
        {INT_TO_JSVAL(-5), -5},
    };
    for (auto [v, d] : values)
        ExpectSame(ToDouble(v), d, js_test_text(cx, v));
}

TEST_F(NumTest, ECMAIntegerConversions)
{
    // One double and its three wrapped forms. 1e10 is 2 * 2^32 + 1410065408, or 0x540BE400 in the
    // low word, whose low 16 bits are 0xE400.
    const struct {
        jsdouble d;
        int32 i32;
        uint32 u32;
        uint16 u16;
    } rows[] = {
        {-1.5, -1, 4294967295u, 65535},     {-0.5, 0, 0, 0},
        {2147483648.0, INT32_MIN, 2147483648u, 0},
        {4294967295.5, -1, 4294967295u, 65535},  // truncated first
        {2147483648.1, INT32_MIN, 2147483648u, 0},
        {-2147483648.9, INT32_MIN, 2147483648u, 0},
        {NAN, 0, 0, 0},                     {INFINITY, 0, 0, 0},
        {1e10, 1410065408, 1410065408u, 0xE400},
        {-4294967297.0, -1, 4294967295u, 65535},
        {70000, 70000, 70000, 4464},        {-1, -1, 4294967295u, 65535},
        {2.5, 2, 2, 2},                     {-2.5, -2, 4294967294u, 65534},
        {65536.5, 65536, 65536, 0},
        {-0.9999999999, 0, 0, 0},           {-2147483647.5, -2147483647, 2147483649u, 1},
        // On both sides of 2^51, where the low word of the truncation stops
        // serving and the remainder by 2^32 is taken.
        {2251799813685247.0, -1, 4294967295u, 65535}, {-2251799813685247.0, 1, 1, 1},
        {2251799813685248.0, 0, 0, 0},      {2251804108652549.0, 5, 5, 5},
        {1000000000000.75, -727379968, 3567587328u, 4096},
        {-1000000000000.75, 727379968, 727379968u, 61440},
    };
    for (auto &r : rows) {
        int32 i;
        uint32 u;
        uint16 c;
        ASSERT_TRUE(JS_ValueToECMAInt32(cx, Num(r.d), &i));
        ASSERT_TRUE(JS_ValueToECMAUint32(cx, Num(r.d), &u));
        ASSERT_TRUE(JS_ValueToUint16(cx, Num(r.d), &c));
        EXPECT_EQ(i, r.i32) << r.d;
        EXPECT_EQ(u, r.u32) << r.d;
        EXPECT_EQ(c, r.u16) << r.d;
    }
}

/* The older versions reduce before they truncate, so the fraction moves
 * the result; the unsigned conversions truncate in every version. */
TEST_F(NumTest, OlderVersionsReduceTheFractionWithTheNumber)
{
    // Under 1.2, 4294967295.5 less 2^32 is -0.5, which truncates to 0; truncating first would have
    // given -1. Likewise 2147483648.1 becomes -2147483647.9 and then -2147483647.
    JS_SetVersion(cx, JSVERSION_1_2);
    const std::pair<jsdouble, int32> rows[] = {
        {4294967295.5, 0}, {2147483648.1, -2147483647}, {-1.5, -1}, {2.5, 2}, {1e10, 1410065408},
        {-0.9999999999, -1},  // -1 + 2^32 + 1e-10 rounds to a whole number
        {1000000000000.75, -727379967}, {2251799813685247.0, -1},
    };
    for (auto [d, expected] : rows) {
        int32 i;
        uint32 u;
        ASSERT_TRUE(JS_ValueToECMAInt32(cx, Num(d), &i));
        EXPECT_EQ(i, expected) << d;
        ASSERT_TRUE(JS_ValueToECMAUint32(cx, Num(d), &u));
        // The expected value goes through int64 because casting a negative double straight to an
        // unsigned type is undefined. For -1.5 it is -1, then 4294967295.
        EXPECT_EQ(u, (uint32)(int64)trunc(d)) << d;
    }
}

TEST_F(NumTest, RangeCheckedInt32)
{
    // Halves round upward: 2.5 gives 3 but -2.5 gives -2. The range applies after rounding, so
    // 2147483647.4 still fits and 2147483647.6 below does not.
    const std::pair<jsdouble, int32> ok[] = {
        {2.5, 3}, {-2.5, -2}, {-2147483648.4, INT32_MIN}, {2147483647.4, INT32_MAX}, {0.49, 0},
    };
    for (auto [d, expected] : ok) {
        int32 i;
        ASSERT_TRUE(JS_ValueToInt32(cx, Num(d), &i)) << d;
        EXPECT_EQ(i, expected) << d;
    }
    for (jsdouble bad : {2147483648.0, 2147483647.6, -2147483649.0, (double)NAN, (double)INFINITY}) {
        int32 i;
        EXPECT_FALSE(JS_ValueToInt32(cx, Num(bad), &i)) << bad;
    }
    // The first report belongs to the first value of the loop, and each of the five refusals
    // reports exactly once.
    EXPECT_EQ(js_test_errors.front(), "can't convert 2147483648 to an integer");
    EXPECT_EQ(js_test_errors.size(), 5u);
}

TEST_F(NumTest, NumberValuesAndIntegers)
{
    EXPECT_EQ(Num(5), INT_TO_JSVAL(5));
    // Whole numbers become integer values down to -(2^30) + 1; 2^30 and -(2^30) are already stored
    // as doubles.
    EXPECT_EQ(Num(-(1 << 30) + 1), INT_TO_JSVAL(-(1 << 30) + 1));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(1 << 30)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(-(1 << 30))));
    // An integer value has no negative zero, so -0.0 has to stay a double to keep its sign.
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(-0.0)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(0.5)));
    jsval v;
    // Unlike `Num`, this call keeps a double even for a whole number that would fit an integer
    // value.
    ASSERT_TRUE(JS_NewDoubleValue(cx, 3, &v));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(v));

    // Truncation is toward zero and keeps the sign of zero and the infinities; NaN alone turns
    // into 0.
    ExpectSame(js_DoubleToInteger(-0.0), -0.0, "-0");
    ExpectSame(js_DoubleToInteger(-3.7), -3, "-3.7");
    ExpectSame(js_DoubleToInteger(NAN), 0, "NaN");
    ExpectSame(js_DoubleToInteger(-INFINITY), -INFINITY, "-inf");
}
