// Numbers: text in both directions, the integer conversions, the global
// number functions and the Number class.
#include "jstest.h"

#include <math.h>

#include <bit>

#include "jsinterp.h"

class NumTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        proto = js_InitNumberClass(cx, global);
        ASSERT_NE(proto, nullptr);
    }
    jsval Num(jsdouble d)
    {
        jsval v;
        EXPECT_TRUE(JS_NewNumberValue(cx, d, &v));
        return v;
    }
    jsdouble ToDouble(jsval v)
    {
        jsdouble d;
        EXPECT_TRUE(JS_ValueToNumber(cx, v, &d));
        return d;
    }
    /* The global function's result as a number (NaN when it is NaN). */
    jsdouble Global(const char *name, std::vector<jsval> args)
    {
        jsval rval;
        EXPECT_TRUE(Call(global, name, args, &rval)) << name;
        return ToDouble(rval);
    }
    std::string Method(jsdouble d, const char *name, std::vector<jsval> args, bool ok = true)
    {
        JSObject *obj = js_NumberToObject(cx, d);
        jsval rval = JSVAL_VOID;
        EXPECT_EQ(Call(obj, name, args, &rval), ok) << name;
        return ok ? js_test_text(cx, rval) : "";
    }
    JSObject *proto = nullptr;
};

static void ExpectSame(jsdouble actual, jsdouble expected, const std::string &what)
{
    if (isnan(expected))
        EXPECT_TRUE(isnan(actual)) << what;
    else
        EXPECT_TRUE(actual == expected && signbit(actual) == signbit(expected))
            << what << ": " << actual << " vs " << expected;
}

TEST_F(NumTest, NumberToText)
{
    /* The text of versions 0 and 130, and of the older versions where it
     * differs (no zero before a leading point). */
    const struct {
        jsdouble d;
        const char *text;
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
            const char *text = JSVERSION_IS_1_X(version) && r.older ? r.older : r.text;
            EXPECT_EQ(std::string(JS_GetStringBytes(str)), text) << r.d << " version " << version;
        }
    }
}

TEST_F(NumTest, StringsToNumbers)
{
    const std::pair<const char *, jsdouble> rows[] = {
        {"0x1A", 26},      {"010", 10},           {"-0x10", -16},      {"0x", NAN},
        {" 12 ", 12},      {"12px", NAN},         {"", 0},             {"   ", 0},
        {"+Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"infinity", NAN},
        {"1e3", 1000},     {".5", 0.5},           {"-0", -0.0},        {"5.", 5},
        {"1e999", INFINITY}, {"0X1f", 31},        {"08", 8},           {"abc", NAN},
    };
    for (auto [text, d] : rows)
        ExpectSame(ToDouble(Str(text)), d, text);
    const jschar ideographic[] = {0x3000, '7', 0x2028, 0};
    ExpectSame(ToDouble(STRING_TO_JSVAL(JS_NewUCStringCopyZ(cx, ideographic))), 7, "U+3000 7");

    const std::pair<jsval, jsdouble> values[] = {
        {JSVAL_NULL, 0}, {JSVAL_VOID, NAN}, {JSVAL_TRUE, 1}, {JSVAL_FALSE, 0},
        {INT_TO_JSVAL(-5), -5},
    };
    for (auto [v, d] : values)
        ExpectSame(ToDouble(v), d, js_test_text(cx, v));
}

TEST_F(NumTest, ParseInt)
{
    const struct {
        const char *text;
        jsint radix;  // 0: no second argument
        jsdouble result;
    } rows[] = {
        {"08", 0, 0},          {"0x1F", 0, 31},      {"1F", 16, 31},
        {"0x1F", 16, 31},      {"12", 1, NAN},       {"12", 37, NAN},
        {"z", 36, 35},         {"  -12abc", 0, -12}, {"", 0, NAN},
        {"  +7", 0, 7},        {"0x20000000000001", 0, 9007199254740992.0},
        {"0x20000000000003", 0, 9007199254740996.0},
        {"123456789012345678901234567890", 0, 1.2345678901234568e29},
        {"777", 8, 511},       {"-", 0, NAN},        {"0x", 0, NAN},
        {"11", 2, 3},          {"9", 8, NAN},
    };
    for (auto &r : rows) {
        std::vector<jsval> args{Str(r.text)};
        if (r.radix)
            args.push_back(INT_TO_JSVAL(r.radix));
        ExpectSame(Global("parseInt", args), r.result, r.text);
    }
}

TEST_F(NumTest, ParseFloat)
{
    const std::pair<const char *, jsdouble> rows[] = {
        {"0x10", 0},       {"Infinityx", INFINITY}, {"1e999", INFINITY}, {"  3.5abc", 3.5},
        {"   ", NAN},      {"-.5e1", -5},           {"abc", NAN},        {"-Infinity", -INFINITY},
        {"1e-999", 0},     {"", NAN},
    };
    for (auto [text, d] : rows)
        ExpectSame(Global("parseFloat", {Str(text)}), d, text);
}

TEST_F(NumTest, IsNaNAndIsFinite)
{
    EXPECT_EQ(Global("isNaN", {Str("x")}), 1);
    EXPECT_EQ(Global("isNaN", {INT_TO_JSVAL(3)}), 0);
    EXPECT_EQ(Global("isFinite", {Str("12")}), 1);
    EXPECT_EQ(Global("isFinite", {JS_GetPositiveInfinityValue(cx)}), 0);
    EXPECT_EQ(Global("isFinite", {JS_GetNaNValue(cx)}), 0);
}

TEST_F(NumTest, ToStringWithRadix)
{
    const struct {
        jsdouble d;
        jsint radix;
        const char *text;
    } rows[] = {
        {255, 16, "ff"}, {-255, 16, "-ff"}, {0, 2, "0"},         {2.9, 2, "10"},
        {NAN, 2, "NaN"}, {255.9, 16, "ff"}, {4294967301.0, 16, "5"}, {255, 10, "255"},
        {0.5, 10, "0.5"}, {35, 36, "z"},     {-2147483648.0, 16, "-80000000"},
        {-INFINITY, 8, "-Infinity"},
    };
    for (auto &r : rows)
        EXPECT_EQ(Method(r.d, "toString", {INT_TO_JSVAL(r.radix)}), r.text) << r.d;
    EXPECT_EQ(Method(0.25, "toString", {}), "0.25");
    for (jsint bad : {1, 37, -2}) {
        Method(10, "toString", {INT_TO_JSVAL(bad)}, false);
        EXPECT_EQ(js_test_errors.back(), "illegal radix " + std::to_string(bad));
    }
}

TEST_F(NumTest, MethodsCheckTheirThisObject)
{
    EXPECT_EQ(Method(5, "toSource", {}), "(new Number(5))");
    EXPECT_EQ(Method(0.5, "toSource", {}), "(new Number(.5))");
    EXPECT_EQ(Method(-3, "valueOf", {}), "-3");

    jsval fval, rval;
    JSObject *numobj = js_NumberToObject(cx, 1);
    ASSERT_TRUE(JS_GetProperty(cx, numobj, "valueOf", &fval));
    JSObject *other = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    EXPECT_FALSE(js_CallFunctionValue(cx, other, fval, 0, nullptr, &rval));
    EXPECT_EQ(js_test_errors.back(), "Number.prototype.valueOf called on incompatible global");

    // The prototype holds 0; an object of the class without a number hands
    // over to Object's text.
    EXPECT_EQ(OBJ_GET_SLOT(proto, JSSLOT_PRIVATE), JSVAL_ZERO);
    JSObject *hollow = JS_NewObject(cx, &js_NumberClass, nullptr, nullptr);
    ASSERT_TRUE(Call(hollow, "toString", {}, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "[object Number]");
}

TEST_F(NumTest, ConstructorAsFunctionAndWithNew)
{
    jsval rval;
    ASSERT_TRUE(Call(global, "Number", {Str("12")}, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(12));
    ASSERT_TRUE(Call(global, "Number", {}, &rval));
    EXPECT_EQ(rval, INT_TO_JSVAL(0));

    JSObject *obj = JS_NewObject(cx, &js_NumberClass, nullptr, nullptr);
    EXPECT_EQ(JS_GetPrototype(cx, obj), proto);
    jsval fval;
    ASSERT_TRUE(JS_GetProperty(cx, global, "Number", &fval));
    // Called by new: the value goes to the object, which stays the result.
    JSStackFrame frame = {};
    jsval block[3] = {fval, OBJECT_TO_JSVAL(obj), Str("2.5")};
    frame.sp = block + 3;
    cx->fp = &frame;
    ASSERT_TRUE(js_Invoke(cx, 1, JS_TRUE));
    cx->fp = nullptr;
    EXPECT_EQ(frame.sp, block + 1);
    EXPECT_EQ(block[0], OBJECT_TO_JSVAL(obj));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(OBJ_GET_SLOT(obj, JSSLOT_PRIVATE)), 2.5);
}

TEST_F(NumTest, ConstantsAndGlobals)
{
    JSObject *ctor = JS_GetConstructor(cx, proto);
    ASSERT_NE(ctor, nullptr);
    const std::pair<const char *, uint64> bits[] = {
        {"NaN", 0x7FFFFFFFFFFFFFFFull},
        {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
        {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
        {"MAX_VALUE", std::bit_cast<uint64>(1.7976931348623157e308)},
        {"MIN_VALUE", 1},
    };
    for (auto [name, pattern] : bits) {
        jsval v;
        ASSERT_TRUE(JS_GetProperty(cx, ctor, name, &v));
        ASSERT_TRUE(JSVAL_IS_DOUBLE(v)) << name;
        EXPECT_EQ(std::bit_cast<uint64>(*JSVAL_TO_DOUBLE(v)), pattern) << name;
        uintn attrs;
        JSBool found;
        ASSERT_TRUE(JS_GetPropertyAttributes(cx, ctor, name, &attrs, &found));
        EXPECT_EQ(attrs, (uintn)(JSPROP_READONLY | JSPROP_PERMANENT)) << name;
    }
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "NaN", &v));
    EXPECT_EQ(v, JS_GetNaNValue(cx));
    ASSERT_TRUE(JS_GetProperty(cx, global, "Infinity", &v));
    EXPECT_EQ(v, JS_GetPositiveInfinityValue(cx));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(JS_GetNegativeInfinityValue(cx)), -INFINITY);

    // The runtime's values are locked: they outlive collections.
    JS_GC(cx);
    EXPECT_TRUE(isnan(*JSVAL_TO_DOUBLE(JS_GetNaNValue(cx))));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(JS_GetPositiveInfinityValue(cx)), INFINITY);
}

TEST_F(NumTest, ECMAIntegerConversions)
{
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
    JS_SetVersion(cx, JSVERSION_1_2);
    const std::pair<jsdouble, int32> rows[] = {
        {4294967295.5, 0}, {2147483648.1, -2147483647}, {-1.5, -1}, {2.5, 2}, {1e10, 1410065408},
    };
    for (auto [d, expected] : rows) {
        int32 i;
        uint32 u;
        ASSERT_TRUE(JS_ValueToECMAInt32(cx, Num(d), &i));
        EXPECT_EQ(i, expected) << d;
        ASSERT_TRUE(JS_ValueToECMAUint32(cx, Num(d), &u));
        EXPECT_EQ(u, (uint32)(int64)trunc(d)) << d;
    }
}

TEST_F(NumTest, RangeCheckedInt32)
{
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
    EXPECT_EQ(js_test_errors.front(), "can't convert 2147483648 to an integer");
    EXPECT_EQ(js_test_errors.size(), 5u);
}

TEST_F(NumTest, NumberValuesAndIntegers)
{
    EXPECT_EQ(Num(5), INT_TO_JSVAL(5));
    EXPECT_EQ(Num(-(1 << 30) + 1), INT_TO_JSVAL(-(1 << 30) + 1));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(1 << 30)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(-(1 << 30))));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(-0.0)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Num(0.5)));
    jsval v;
    ASSERT_TRUE(JS_NewDoubleValue(cx, 3, &v));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(v));

    ExpectSame(js_DoubleToInteger(-0.0), -0.0, "-0");
    ExpectSame(js_DoubleToInteger(-3.7), -3, "-3.7");
    ExpectSame(js_DoubleToInteger(NAN), 0, "NaN");
    ExpectSame(js_DoubleToInteger(-INFINITY), -INFINITY, "-inf");
}
