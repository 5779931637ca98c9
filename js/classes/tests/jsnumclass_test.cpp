// The Number class: its methods and constructor, its constants and the
// global number functions.
#include "jsprimtest.h"

#include <math.h>

#include <bit>

#include "jsinterp.h"

// Calls the number functions, methods and constructor through the engine and compares the results
// with tables, exact bit patterns and error texts. Most tests go through the fixture's Global,
// Method and Call helpers; calling by new instead needs a stack frame built by hand. Stored
// numbers are read straight from an object's private slot, and failed calls are recognized by the
// last entry of js_test_errors.
TEST_F(NumTest, ParseInt)
{
    // "08" gives 0 because without a radix the leading 0 selects octal, and 8 is no octal digit.
    // The long hexadecimal rows test rounding: 2^53 + 1 and 2^53 + 3 both lie midway between two
    // doubles and go to the even one, 2^53 and 2^53 + 4.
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
    // The longest numeric prefix counts: "0x10" stops at the x and gives 0, while text without
    // such a prefix gives NaN.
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
    // The argument is converted to a number first, so "x" becomes NaN and "12" below is finite.
    EXPECT_EQ(Global("isNaN", {Str("x")}), 1);
    EXPECT_EQ(Global("isNaN", {INT_TO_JSVAL(3)}), 0);
    EXPECT_EQ(Global("isFinite", {Str("12")}), 1);
    EXPECT_EQ(Global("isFinite", {JS_GetPositiveInfinityValue(cx)}), 0);
    EXPECT_EQ(Global("isFinite", {JS_GetNaNValue(cx)}), 0);
}

TEST_F(NumTest, ToStringWithRadix)
{
    // Radixes other than 10 drop the fraction, so 2.9 is "10" in binary, and keep the whole part
    // modulo 2^32: 4294967301 is 2^32 + 5 and prints as "5". Radix 10 keeps the fraction.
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
    // 1 and 37 are the nearest values outside the valid range of 2 to 36.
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
    // The method comes from a Number object but is called on an object of another class, whose
    // name ends the message.
    JSObject *other = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    EXPECT_FALSE(js_CallFunctionValue(cx, other, fval, 0, nullptr, &rval));
    EXPECT_EQ(js_test_errors.back(), "Number.prototype.valueOf called on incompatible global");

    // The prototype holds 0; an object of the class without a number hands
    // over to Object's text.
    EXPECT_EQ(OBJ_GET_SLOT(proto, JSSLOT_PRIVATE), JSVAL_ZERO);
    // Creating the object directly does not run the constructor, so no number is stored in it.
    JSObject *hollow = JS_NewObject(cx, &js_NumberClass, nullptr, nullptr);
    ASSERT_TRUE(Call(hollow, "toString", {}, &rval));
    EXPECT_EQ(js_test_text(cx, rval), "[object Number]");
}

TEST_F(NumTest, ConstructorAsFunctionAndWithNew)
{
    jsval rval;
    // Without new the result is the primitive itself, here a tagged integer and not an object.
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
    // Just past the single argument, where js_Invoke expects the top of the stack.
    frame.sp = block + 3;
    cx->fp = &frame;
    ASSERT_TRUE(js_Invoke(cx, 1, JS_TRUE));
    cx->fp = nullptr;
    // The call pops this and the argument and leaves its result in the callee's slot, so one value
    // remains on the stack.
    EXPECT_EQ(frame.sp, block + 1);
    EXPECT_EQ(block[0], OBJECT_TO_JSVAL(obj));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(OBJ_GET_SLOT(obj, JSSLOT_PRIVATE)), 2.5);
}

TEST_F(NumTest, ConstantsAndGlobals)
{
    JSObject *ctor = JS_GetConstructor(cx, proto);
    ASSERT_NE(ctor, nullptr);
    // Bit patterns are used because NaN equals nothing, not even itself. Pattern 1 is the smallest
    // positive subnormal double.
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
        // Has to stop the test on failure, as the next line follows the value's pointer.
        ASSERT_TRUE(JSVAL_IS_DOUBLE(v)) << name;
        EXPECT_EQ(std::bit_cast<uint64>(*JSVAL_TO_DOUBLE(v)), pattern) << name;
        uintn attrs;
        JSBool found;
        ASSERT_TRUE(JS_GetPropertyAttributes(cx, ctor, name, &attrs, &found));
        EXPECT_EQ(attrs, (uintn)(JSPROP_READONLY | JSPROP_PERMANENT)) << name;
    }
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "NaN", &v));
    // Compares the values themselves, not the numbers: the global property must hold the runtime's
    // own NaN, which is why equality works here.
    EXPECT_EQ(v, JS_GetNaNValue(cx));
    ASSERT_TRUE(JS_GetProperty(cx, global, "Infinity", &v));
    EXPECT_EQ(v, JS_GetPositiveInfinityValue(cx));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(JS_GetNegativeInfinityValue(cx)), -INFINITY);

    // The runtime's values are locked: they outlive collections.
    JS_GC(cx);
    EXPECT_TRUE(isnan(*JSVAL_TO_DOUBLE(JS_GetNaNValue(cx))));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(JS_GetPositiveInfinityValue(cx)), INFINITY);
}
