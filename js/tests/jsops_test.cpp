// Operators: arithmetic and its special values, integer and double
// results, shifts, concatenation, the equalities and comparisons, and the
// order and number of conversions.
#include "jsexec.h"

#include <math.h>

#include "jsnum.h"

namespace {

class Operators : public ExecTest {
protected:
    // A whole number in the tagged range comes back as an integer value and others as a double on
    // the heap, which Keep holds for the test. Num(2.0) is thus the same value as INT_TO_JSVAL(2).
    jsval Num(jsdouble d)
    {
        jsval v;
        EXPECT_TRUE(JS_NewNumberValue(cx, d, &v));
        return Keep(v);
    }
    /* The result as a double, whatever its representation. */
    jsdouble AsDouble(jsval v)
    {
        EXPECT_TRUE(JSVAL_IS_NUMBER(v));
        return JSVAL_IS_INT(v) ? JSVAL_TO_INT(v) : *JSVAL_TO_DOUBLE(v);
    }
};

TEST_F(Operators, ArithmeticAndItsSpecialValues)
{
    const double inf = HUGE_VAL, nan = js_NaN;
    // The sign of a zero divisor sets the sign of the infinity, and a remainder takes the sign of
    // its left operand: -7 % 3 is -1 but 7 % -3 is 1. Shift counts use their low five bits, so 1
    // << 33 is 1 << 1 = 2. URSH reads the left side as unsigned: -8 becomes 4294967288, half of
    // which is 2147483644.
    const struct {
        double l;
        JSOp op;
        double r, expected;
    } cases[] = {
        {1, JSOP_DIV, 0, inf},     {-1, JSOP_DIV, 0, -inf},   {1, JSOP_DIV, -0.0, -inf},
        {0, JSOP_DIV, 0, nan},     {nan, JSOP_DIV, 0, nan},   {-1, JSOP_DIV, -0.0, inf},
        {7, JSOP_DIV, 2, 3.5},     {5, JSOP_MOD, 0, nan},     {5, JSOP_MOD, inf, 5},
        {inf, JSOP_MOD, 5, nan},   {-7, JSOP_MOD, 3, -1},     {7.5, JSOP_MOD, -2, 1.5},
        {7, JSOP_MOD, -3, 1},      {-7, JSOP_MOD, -3, -1},    {1073741823, JSOP_MOD, 1000, 823},
        {6, JSOP_MUL, 7, 42},      {1, JSOP_SUB, 3, -2},      {0.5, JSOP_ADD, 0.25, 0.75},
        {-1, JSOP_URSH, 0, 4294967295.0}, {-1, JSOP_RSH, 1, -1}, {1, JSOP_LSH, 33, 2},
        {-8, JSOP_URSH, 1, 2147483644.0}, {6, JSOP_BITAND, 3, 2}, {6, JSOP_BITOR, 3, 7},
        {6, JSOP_BITXOR, 3, 5},    {4294967295.0, JSOP_BITOR, 0, -1},
    };
    for (const auto &c : cases) {
        jsval v = Eval(Num(c.l), c.op, Num(c.r));
        double got = AsDouble(v);
        // NaN is unequal to itself, so EXPECT_EQ could never pass for it. EXPECT_EQ also takes -0
        // and 0 as equal, which is why negative zero is tested separately below.
        if (isnan(c.expected))
            EXPECT_TRUE(isnan(got)) << c.l << js_OpcodeInfoTable[c.op].name << c.r;
        else
            EXPECT_EQ(got, c.expected) << c.l << js_OpcodeInfoTable[c.op].name << c.r;
    }
    // The special quotients are the runtime's own doubles.
    EXPECT_EQ(Eval(Num(1), JSOP_DIV, Num(0)), DOUBLE_TO_JSVAL(rt->jsPositiveInfinity));
    // Comparing jsvals compares the tagged pointers, not the numbers, so a newly allocated NaN or
    // infinity would fail here.
    EXPECT_EQ(Eval(Num(0), JSOP_DIV, Num(0)), DOUBLE_TO_JSVAL(rt->jsNaN));
    EXPECT_EQ(Eval(Num(1), JSOP_MOD, Num(0)), DOUBLE_TO_JSVAL(rt->jsNaN));
}

TEST_F(Operators, IntegersStayIntegersOnlyInTheirRange)
{
    const jsint max = JSVAL_INT_MAX;
    // The largest tagged integer is 2^30 - 1 = 1073741823. This sum just reaches it; the next one
    // passes it by one and must become a double.
    EXPECT_EQ(Eval(INT_TO_JSVAL(max - 1), JSOP_ADD, JSVAL_ONE), INT_TO_JSVAL(max));
    jsval big = Eval(INT_TO_JSVAL(max), JSOP_ADD, JSVAL_ONE);
    ASSERT_TRUE(JSVAL_IS_DOUBLE(big));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(big), max + 1.0);
    // The range is symmetric, so -max - 1, which is -2^30, no longer fits.
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Eval(INT_TO_JSVAL(-max), JSOP_SUB, JSVAL_ONE)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Eval(Num(-1), JSOP_URSH, JSVAL_ZERO)));
    // 1 << 30 is one more than JSVAL_INT_MAX, although it fits a 32-bit integer.
    EXPECT_TRUE(JSVAL_IS_DOUBLE(Eval(JSVAL_ONE, JSOP_LSH, INT_TO_JSVAL(30))));
    EXPECT_EQ(Eval(Num(4), JSOP_DIV, Num(2)), INT_TO_JSVAL(2));  // a whole quotient

    // Negative zero is a double; -1 % 1 gives it.
    jsval negzero = Eval(JSVAL_VOID, JSOP_NEG, JSVAL_ZERO);
    // A tagged integer has no signed zero, so a result of -0 has to leave the integer form even
    // though both operands were integers.
    ASSERT_TRUE(JSVAL_IS_DOUBLE(negzero));
    EXPECT_TRUE(JSDOUBLE_IS_NEGZERO(*JSVAL_TO_DOUBLE(negzero)));
    jsval rem = Eval(Num(-1), JSOP_MOD, JSVAL_ONE);
    ASSERT_TRUE(JSVAL_IS_DOUBLE(rem));
    EXPECT_TRUE(JSDOUBLE_IS_NEGZERO(*JSVAL_TO_DOUBLE(rem)));
    // The remainder is zero and the left side negative, so the answer is again -0. With a positive
    // left side, as in 6 % 3 below, the zero stays an integer.
    jsval least = Eval(INT_TO_JSVAL(JSVAL_INT_MIN), JSOP_MOD, INT_TO_JSVAL(-1));
    ASSERT_TRUE(JSVAL_IS_DOUBLE(least));
    EXPECT_TRUE(JSDOUBLE_IS_NEGZERO(*JSVAL_TO_DOUBLE(least)));
    EXPECT_EQ(Eval(INT_TO_JSVAL(6), JSOP_MOD, INT_TO_JSVAL(3)), JSVAL_ZERO);
    EXPECT_EQ(Eval(JSVAL_VOID, JSOP_NEG, INT_TO_JSVAL(5)), INT_TO_JSVAL(-5));
    EXPECT_EQ(Eval(JSVAL_VOID, JSOP_POS, Str("12")), INT_TO_JSVAL(12));
    EXPECT_EQ(Eval(JSVAL_VOID, JSOP_BITNOT, INT_TO_JSVAL(5)), INT_TO_JSVAL(-6));
}

TEST_F(Operators, AdditionConcatenatesWhenEitherSideIsAString)
{
    // Only addition prefers strings: multiplication turns both sides into numbers, giving 12,
    // while "3" + 4 joins them into "34".
    EXPECT_EQ(js_test_text(cx, Eval(Str("3"), JSOP_MUL, Str("4"))), "12");
    EXPECT_EQ(js_test_text(cx, Eval(Str("3"), JSOP_ADD, INT_TO_JSVAL(4))), "34");
    EXPECT_EQ(js_test_text(cx, Eval(INT_TO_JSVAL(4), JSOP_ADD, Str("x"))), "4x");
    EXPECT_EQ(js_test_text(cx, Eval(JSVAL_TRUE, JSOP_ADD, JSVAL_ONE)), "2");
    EXPECT_EQ(js_test_text(cx, Eval(JSVAL_NULL, JSOP_ADD, Str("!"))), "null!");

    // 3 + 4 + "x" is "7x".
    JSAsm a(cx);
    // The two numbers meet before the string does, so they add up to 7 first. Popv leaves the sum
    // as the script's result, which RunText reads.
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(3)).Atom(JSOP_NUMBER, INT_TO_JSVAL(4)).Op(JSOP_ADD);
    a.String("x").Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "7x");

    // An empty side answers the other string itself.
    jsval s = Str("same");
    // The values are compared as pointers, so a fresh string with the same characters would not
    // pass.
    EXPECT_EQ(Eval(s, JSOP_ADD, JS_GetEmptyStringValue(cx)), s);
    EXPECT_EQ(Eval(JS_GetEmptyStringValue(cx), JSOP_ADD, s), s);
}

TEST_F(Operators, ConcatenationBeyondTheStringLimitIsOutOfMemory)
{
    // Each half is one character more than half the limit, so two of them pass it whether the
    // limit is odd or even.
    std::string half(JSSTRING_MAX / 2 + 1, 'a');
    jsval h = Str(half.c_str());
    bool ok = true;
    Eval(h, JSOP_ADD, h, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(js_test_errors.back(), "out of memory");
    // The second string is cut to fill up exactly to JSSTRING_MAX, showing that the limit itself
    // is still allowed.
    jsval most = Eval(h, JSOP_ADD, Str(std::string(JSSTRING_MAX - half.size(), 'b').c_str()));
    EXPECT_EQ(JSVAL_TO_STRING(most)->length, JSSTRING_MAX);
}

TEST_F(Operators, EqualitiesWithAndWithoutConversions)
{
    static int count;
    jsval nan = Num(js_NaN), obj = OBJECT_TO_JSVAL(Counted(1, &count));
    // Null and undefined equal each other loosely, but neither equals 0. The two "ab" strings are
    // equal by their characters, and obj equals 1 because it converts to 1.
    const struct {
        jsval l, r;
        bool loose, strict;
    } cases[] = {
        {JSVAL_NULL, JSVAL_VOID, true, false}, {JSVAL_VOID, JSVAL_VOID, true, true},
        {nan, nan, false, false},              {JSVAL_ONE, Str("1"), true, false},
        {Num(1.5), Str("1.5"), true, false},   {Num(2.0), INT_TO_JSVAL(2), true, true},
        {Num(0.5), Num(0.5), true, true},      {JSVAL_ZERO, JSVAL_FALSE, true, false},
        {JSVAL_ZERO, JSVAL_VOID, false, false}, {JSVAL_NULL, JSVAL_ZERO, false, false},
        {Str("ab"), Str("ab"), true, true},    {obj, JSVAL_ONE, true, false},
        {obj, obj, true, true},                {INT_TO_JSVAL(1), INT_TO_JSVAL(2), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(js_test_text(cx, c.l) + " vs " + js_test_text(cx, c.r));
        EXPECT_EQ(Eval(c.l, JSOP_EQ, c.r), BOOLEAN_TO_JSVAL(c.loose));
        // The unequal opcodes must give the exact opposite for each pair, NaN included: it is not
        // equal to itself, so NE answers true.
        EXPECT_EQ(Eval(c.l, JSOP_NE, c.r), BOOLEAN_TO_JSVAL(!c.loose));
        EXPECT_EQ(Eval(c.l, JSOP_NEW_EQ, c.r), BOOLEAN_TO_JSVAL(c.strict));
        EXPECT_EQ(Eval(c.l, JSOP_NEW_NE, c.r), BOOLEAN_TO_JSVAL(!c.strict));
    }
}

TEST_F(Operators, Comparisons)
{
    // Two strings compare by characters, so "10" < "9" holds; with a number on one side both
    // become numbers and 10 < 9 fails. Undefined becomes NaN, which makes even undefined <=
    // undefined false, while null counts as 0.
    const struct {
        jsval l;
        JSOp op;
        jsval r;
        bool expected;
    } cases[] = {
        {Str("10"), JSOP_LT, Str("9"), true},     {Str("10"), JSOP_LT, INT_TO_JSVAL(9), false},
        {INT_TO_JSVAL(-3), JSOP_LT, INT_TO_JSVAL(2), true},
        {INT_TO_JSVAL(2), JSOP_GE, INT_TO_JSVAL(2), true},
        {JSVAL_VOID, JSOP_LE, JSVAL_VOID, false}, {JSVAL_VOID, JSOP_GT, INT_TO_JSVAL(1), false},
        {Num(js_NaN), JSOP_GE, Num(js_NaN), false}, {Str("b"), JSOP_GT, Str("a"), true},
        {Str("a"), JSOP_LE, Str("a"), true},      {Num(0.5), JSOP_LT, INT_TO_JSVAL(1), true},
        {JSVAL_NULL, JSOP_LT, INT_TO_JSVAL(1), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Eval(c.l, c.op, c.r), BOOLEAN_TO_JSVAL(c.expected))
            << js_test_text(cx, c.l) << " " << js_OpcodeInfoTable[c.op].name << " "
            << js_test_text(cx, c.r);
    }
}

// Shared at file level because the native valueOf gets no pointer to the test. It only grows, so
// it must be cleared before each count.
static std::vector<std::string> conversions;

/* valueOf of a logged object: notes the object's tag, answers its n. */
static JSBool logged_valueOf(JSContext *cx, JSObject *obj, uintn, jsval *, jsval *rval)
{
    jsval tag;
    if (!JS_GetProperty(cx, obj, "tag", &tag))
        return JS_FALSE;
    // JSVAL_TO_STRING does not convert, so the tag must already be a string, as logged() makes it.
    conversions.push_back(JS_GetStringBytes(JSVAL_TO_STRING(tag)));
    return JS_GetProperty(cx, obj, "n", rval);
}

TEST_F(Operators, ConversionsRunInTheirOrderAndNumber)
{
    auto logged = [&](const char *tag, jsint n) {
        JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        EXPECT_TRUE(JS_DefineProperty(cx, obj, "tag", Str(tag), nullptr, nullptr, 0));
        EXPECT_TRUE(JS_DefineProperty(cx, obj, "n", INT_TO_JSVAL(n), nullptr, nullptr, 0));
        EXPECT_TRUE(JS_DefineFunction(cx, obj, "valueOf", logged_valueOf, 0, 0));
        return Keep(OBJECT_TO_JSVAL(obj));
    };
    // With 10 and 3 the results below are 13, 7, 10 % 3 = 1, 10 & 3 = 2 and 10 >>> 3 = 1.
    jsval l = logged("l", 10), r = logged("r", 3);
    // Both orders are visible to scripts with side effects in valueOf, so they are fixed here:
    // apart from addition, the arithmetic and bit operators ask the right side first, the
    // relational ones the left.
    const struct {
        JSOp op;
        std::vector<std::string> order;
        jsval result;
    } cases[] = {
        // The default values, then the numbers of the objects as popped.
        {JSOP_ADD, {"l", "r", "l", "r"}, INT_TO_JSVAL(13)},
        {JSOP_SUB, {"r", "l"}, INT_TO_JSVAL(7)},
        {JSOP_MOD, {"r", "l"}, INT_TO_JSVAL(1)},
        {JSOP_BITAND, {"r", "l"}, INT_TO_JSVAL(2)},
        {JSOP_URSH, {"r", "l"}, INT_TO_JSVAL(1)},
        {JSOP_LT, {"l", "r"}, JSVAL_FALSE},
        {JSOP_GE, {"l", "r"}, JSVAL_TRUE},
        {JSOP_EQ, {}, JSVAL_FALSE},  // two objects compare by identity
        {JSOP_NEW_EQ, {}, JSVAL_FALSE},
    };
    for (const auto &c : cases) {
        conversions.clear();
        EXPECT_EQ(Eval(l, c.op, r), c.result) << js_OpcodeInfoTable[c.op].name;
        EXPECT_EQ(conversions, c.order) << js_OpcodeInfoTable[c.op].name;
    }

    // Loose equality converts the one object side.
    conversions.clear();
    EXPECT_EQ(Eval(l, JSOP_EQ, INT_TO_JSVAL(10)), JSVAL_TRUE);
    // The object is converted on whichever side it stands: r gives 3, so 3 != r is false, and each
    // of the two comparisons adds one entry to the log.
    EXPECT_EQ(Eval(INT_TO_JSVAL(3), JSOP_NE, r), JSVAL_FALSE);
    EXPECT_EQ(conversions, (std::vector<std::string>{"l", "r"}));

    // An object added to 1 is asked twice; compared with < it is asked once.
    conversions.clear();
    // Addition first asks for a default value to see whether a string is involved, then asks again
    // for the number, even when the other side is a plain integer: 10 + 1 = 11 with two calls.
    EXPECT_EQ(Eval(l, JSOP_ADD, JSVAL_ONE), INT_TO_JSVAL(11));
    EXPECT_EQ(conversions.size(), 2u);
    conversions.clear();
    EXPECT_EQ(Eval(l, JSOP_LT, JSVAL_ONE), JSVAL_FALSE);
    EXPECT_EQ(conversions.size(), 1u);
}

}  // namespace
